// What a controller's knobs, faders and mute buttons do to the project. They are live controls,
// not edits: no undo step, but the project has changes to save. The running graph follows each
// message at once; the views that show these values follow once a display frame (ui/midi.ts), as
// a controller sends far more messages than a frame can show.

import { applyMaster, fxChanged } from '../audio/playback';
import { midiDb, midiFilter } from '../model/midiMap';
import { state, type Track } from '../model/project';
import { editor } from '../model/editor';
import { session, setDirty } from '../model/session';

/** Marked once: the title need not be told again with every message. */
function unsaved(): void {
  if (!session.unsaved) setDirty(true);
}

export type MidiTrackControl = 'volume' | 'filter' | 'mute';

/** The master volume from a control's value 0–127. */
export function setMasterFromMidi(value: number): void {
  state.master.volume = midiDb(value);
  unsaved();
  applyMaster();
}

/**
 * A track's volume, DJ filter or mute from a control: the track in `row` (0 for the first), or
 * the focused track when `row` is null. Returns the track changed, or null when there is none.
 */
export function midiTrack(row: number | null, what: MidiTrackControl, value: number): Track | null {
  const t = row === null ? state.tracks.find((track) => track.id === editor.focusTrackId) : state.tracks[row];
  if (!t) return null;
  if (what === 'volume') t.volume = midiDb(value);
  else if (what === 'filter') t.fx.filter = midiFilter(value);
  else t.mute = !t.mute;
  unsaved();
  fxChanged();
  return t;
}
