// Bounce: the selected clips, or everything in the loop region, rendered into one new file in
// the Bounces folder and placed as one clip on a new track "Bounce" under them.

import { ensureDecoded } from '../audio/decoding';
import { addMediaSource } from '../audio/mediaSources';
import { renderClips } from '../audio/offlineRender';
import { isPlaying, stopAndReturn } from '../audio/playback';
import { stretchBusy } from '../audio/stretchQueue';
import { edit } from '../edit/editPath';
import { dropLoneGroups } from '../edit/groups';
import { addTrack } from '../edit/tracks';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { trackIndex } from '../model/geometry';
import { newId } from '../model/ids';
import { afterEdit } from '../model/lifecycle';
import { setStatus, toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats } from '../model/units';
import { addCommand } from '../ui/commands';

/** How often a bounce looks whether the stretched copies it needs are made. */
const STRETCH_POLL_MS = 200;

export interface BounceRange {
  readonly a: Beats;
  readonly b: Beats;
  readonly clips: readonly Clip[];
}

interface Loop {
  readonly on: boolean;
  readonly start: Beats;
  readonly end: Beats;
}

/**
 * What a bounce renders: the selected clips from the earliest start to the latest end; without a
 * selection, the loop region (on and not empty) with every clip overlapping it; else null.
 */
export function bounceRange(selected: readonly Clip[], loop: Loop, clips: readonly Clip[]): BounceRange | null {
  if (selected.length > 0) {
    return {
      a: Math.min(...selected.map((c) => c.startBeat)),
      b: Math.max(...selected.map(clipEnd)),
      clips: selected,
    };
  }
  if (!loop.on || loop.end <= loop.start) return null;
  return {
    a: loop.start,
    b: loop.end,
    clips: clips.filter((c) => c.startBeat < loop.end && clipEnd(c) > loop.start),
  };
}

/** "{project} - bounce 4 bars": the range's length in bars to one decimal. */
export function bounceName(project: string, beats: Beats, beatsPerBar: number): string {
  return `${project} - bounce ${Math.round((beats / beatsPerBar) * 10) / 10} bars`;
}

function bounceMessage(n: number, saved: boolean, replace: boolean): string {
  const where = saved ? ' — saved in your Music folder' : ' — it is only in memory: save the project to keep it';
  const originals = replace ? '' : '. The originals are still there: mute or delete them.';
  return `Bounced ${n} clip${n === 1 ? '' : 's'} into one${where}${originals}`;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

let running = false;

/**
 * Renders the selection (or the loop region) into one new clip on a new track below the lowest
 * of their tracks; with `replace` the bounced clips go. One undo step, taken once the file is
 * made: a bounce that fails changes nothing.
 */
export async function bounce(replace: boolean): Promise<void> {
  const range = bounceRange(selectedClips(), editor.loop, state.clips);
  if (!range) {
    toast('Select clips, or turn on a loop region, to bounce');
    return;
  }
  if (range.clips.length === 0) {
    toast('Nothing to bounce there');
    return;
  }
  if (running) {
    toast('A bounce is already running');
    return;
  }
  running = true;
  try {
    if (isPlaying()) stopAndReturn();
    setStatus('bounce', 'Bouncing…');
    const ids = new Set(range.clips.map((c) => c.id));
    const sources = new Set(range.clips.flatMap((c) => editor.sources.get(c.sourceId) ?? []));
    for (const src of sources) if (!src.buffer) await ensureDecoded(src);
    while (stretchBusy()) await pause(STRETCH_POLL_MS);
    const rendered = await renderClips(range.a, range.b, range.clips);
    const name = bounceName(editor.projectName, range.b - range.a, state.beatsPerBar);
    const src = await addMediaSource(rendered, 'Bounces', name, range.a);
    edit({ tracks: true, clips: true, selection: true }, () => {
      const lowest = Math.max(...range.clips.map((c) => trackIndex(c.trackId)));
      if (replace) {
        // By id: an undo during the render may have replaced the records.
        state.clips = state.clips.filter((c) => !ids.has(c.id));
        dropLoneGroups();
      }
      const track = addTrack('Bounce', lowest < 0 ? state.tracks.length : lowest + 1);
      const clip: Clip = {
        id: newId('c'),
        trackId: track.id,
        sourceId: src.id,
        startBeat: range.a,
        offset: 0,
        length: rendered.duration,
        gain: 1,
      };
      state.clips.push(clip);
      editor.selection.clear();
      editor.selection.add(clip.id);
      editor.focusTrackId = track.id;
    });
    toast(bounceMessage(range.clips.length, src.serverPath !== undefined, replace));
  } catch (error) {
    toast(`Bounce failed: ${error instanceof Error ? error.message : String(error)}`);
  } finally {
    setStatus('bounce', '');
    running = false;
  }
}

/** The clip menu's two bounces and, while looping, the empty lane menu's. */
export function addBounceCommands(): void {
  addCommand({
    id: 'clip.bounce',
    label: 'Bounce selection to a new clip',
    place: [{ group: 'clip.more' }],
    run: () => void bounce(false),
  });
  addCommand({
    id: 'clip.bounceReplace',
    label: 'Bounce and replace originals',
    place: [{ group: 'clip.more' }],
    run: () => void bounce(true),
  });
  addCommand({
    id: 'lane.bounceLoop',
    label: 'Bounce the loop region to a new clip',
    place: [{ group: 'lane.loop' }],
    shown: () => editor.loop.on,
    run: () => {
      editor.selection.clear();
      afterEdit({ selection: true });
      void bounce(false);
    },
  });
}
