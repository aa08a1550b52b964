// The Track menu's commands; the same items make the context menus of track headers and lanes,
// and "+ Track" above the headers. They act on the focused track, which a right-click on a header,
// a lane or a clip makes the track clicked.

import { addCommand } from './commands';
import { openTrackFx } from './effectsPanel';
import { resetTrackHeight } from './trackResize';
import { actOn, addTrackAtBottom, addTrackBelow, deleteTrack, duplicateTrack } from '../edit/tracks';
import { editor } from '../model/editor';
import { state, type Track } from '../model/project';

export function focusedTrack(): Track | undefined {
  return state.tracks.find((t) => t.id === editor.focusTrackId);
}

/** "track", or "3 tracks" when the focused track is one of three selected. */
export function tracksWord(t: Track): string {
  const n = actOn(t).length;
  return n > 1 ? `${n} tracks` : 'track';
}

function onFocusedTrack(run: (t: Track) => void): () => void {
  return () => {
    const t = focusedTrack();
    if (t) run(t);
  };
}

const focusedWord = () => {
  const t = focusedTrack();
  return t ? tracksWord(t) : 'track';
};

export function addTrackCommands(): void {
  addCommand({
    id: 'track.add',
    label: 'Add track',
    place: [
      { group: 'track.add' },
      { button: { row: 'tbTrack', id: 'btnAddTrack', text: '+ Track', tip: 'Add a track at the bottom' } },
    ],
    run: () => void addTrackAtBottom(),
  });
  addCommand({
    id: 'track.duplicate',
    label: () => `Duplicate ${focusedWord()}`,
    place: [{ group: 'track.edit' }],
    run: onFocusedTrack(duplicateTrack),
  });
  addCommand({
    id: 'track.delete',
    label: () => `Delete ${focusedWord()}`,
    place: [{ group: 'track.edit' }],
    run: onFocusedTrack(deleteTrack),
  });
  addCommand({
    id: 'track.addBelow',
    label: 'Add track below',
    place: [{ group: 'track.edit' }],
    run: onFocusedTrack((t) => void addTrackBelow(t)),
  });
  addCommand({
    id: 'track.effects',
    label: 'Track effects (bass, treble, echo, reverb)…',
    place: [{ group: 'track.panels' }],
    run: onFocusedTrack(openTrackFx),
  });
  // The clip's menu names the effects of the clip's track, which the right-click focused.
  addCommand({
    id: 'clip.trackEffects',
    label: 'Track effects (echo / reverb)…',
    place: [{ group: 'clip.trackPanels' }],
    run: onFocusedTrack(openTrackFx),
  });
  addCommand({
    id: 'track.resetHeight',
    label: 'Reset track height',
    place: [{ group: 'track.panels' }],
    run: onFocusedTrack((t) => resetTrackHeight(state.tracks.indexOf(t))),
  });
}
