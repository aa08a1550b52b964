// Splitting clips in two on the timeline.
//
// A clip plays a window of its file. Split at beat b, the left piece keeps the clip (its id, start
// and fade-in) and the right piece is a new clip from b to the old end (with the fade-out). Gain
// and pan lines are cut at b and keep their value there on both sides.
//
// Which part of the window each piece holds follows from how the clip sounds: the left piece
// must play exactly what the clip played before b. Forwards, that is the beginning of the window.
// A reversed clip plays its window from the end back to the start, so its left piece holds the
// end of the window and its right piece the beginning. The two pieces then play the very samples
// of the unsplit clip wherever the file's own beats are evenly spaced (docs/page-editing.md).

import { copyClip } from './clipCopies';
import { edit } from './editPath';
import { requestStretches } from './stretchRequests';
import { clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import { splitPts } from '../model/pointLists';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats, FileSec } from '../model/units';

/** A cut closer than this to a clip's end would leave a sliver: it is no split. */
export const SPLIT_EDGE = 1e-4;

/** Whether splitting `c` at beat `b` makes two pieces. */
export function splitsAt(c: Clip, b: Beats): boolean {
  return b - c.startBeat > SPLIT_EDGE && clipEnd(c) - b > SPLIT_EDGE;
}

/** The second of the file where the windows of the two pieces of `c` cut at `b` meet. */
function windowCut(c: Clip, b: Beats): FileSec {
  if (!c.reverse) return clipSrcAt(c, b);
  // The right piece plays the beginning of the window, backwards, from b to the clip's end: as
  // much of the file as a clip starting at b from the window's start lasts until that end.
  return clipSrcAt({ ...c, startBeat: b }, clipEnd(c));
}

/**
 * Splits `c` at beat `b`: `c` becomes the left piece and the new right piece follows it in the
 * clip list. Null, and no change, when `b` is not inside the clip or the clip is not one of the
 * project's. Takes no undo step: callers do.
 */
export function splitClip(c: Clip, b: Beats): Clip | null {
  const at = state.clips.indexOf(c);
  if (at < 0 || !splitsAt(c, b)) return null;
  const cut = windowCut(c, b);
  const [leftGain, rightGain] = splitPts(c.gainPts, b - c.startBeat);
  const [leftPan, rightPan] = splitPts(c.panPts, b - c.startBeat);
  const windowEnd = c.offset + c.length;

  const right = copyClip(c, { startBeat: b });
  delete right.fadeIn;
  if (rightGain) right.gainPts = rightGain;
  if (rightPan) right.panPts = rightPan;
  if (c.reverse) {
    right.length = cut - c.offset;
    c.offset = cut;
    c.length = windowEnd - cut;
  } else {
    right.offset = cut;
    right.length = windowEnd - cut;
    c.length = cut - c.offset;
  }
  delete c.fadeOut;
  if (leftGain) c.gainPts = leftGain;
  if (leftPan) c.panPts = leftPan;

  state.clips.splice(at + 1, 0, right);
  return right;
}

/**
 * Splits at the playhead every selected clip under it, or every clip under it when nothing is
 * selected; the left pieces are selected afterwards.
 */
export function splitAtPlayhead(): void {
  const at = editor.playhead;
  const pool = editor.selection.size > 0 ? selectedClips() : state.clips;
  const clips = pool.filter((c) => splitsAt(c, at));
  if (clips.length === 0) {
    toast('Nothing under the playhead to split');
    return;
  }
  edit({ clips: true, selection: true }, () => {
    for (const c of clips) splitClip(c, at);
    for (const c of clips) editor.selection.add(c.id);
    requestStretches(clips);
  });
}

/**
 * The split tool and "Split here": splits `c` at `b` and selects only the left piece. A cut at
 * the clip's very edge is no split and leaves no undo step.
 */
export function splitAndSelectLeft(c: Clip, b: Beats): void {
  // The project's own record: the caller may hold the clip from before an undo.
  const clip = state.clips.find((live) => live.id === c.id);
  if (!clip || !splitsAt(clip, b)) return;
  edit({ clips: true, selection: true }, () => {
    splitClip(clip, b);
    editor.selection.clear();
    editor.selection.add(clip.id);
    requestStretches([clip]);
  });
}
