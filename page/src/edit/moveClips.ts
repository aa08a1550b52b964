// Moving clips by hand: copies made in place for a copying drag, and the moved clips put at a
// beat offset and a row offset from where the drag found them, with tracks added below the last
// while the clips need them and removed again when the mouse goes back up. The drag takes the
// undo step; these change the project without one.

import { addCopies, copyClip } from './clipCopies';
import { addTrack } from './tracks';
import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';
import type { Beats } from '../model/units';

/** A moving clip where the drag found it. */
export interface MoveOrigin {
  readonly clip: Clip;
  readonly startBeat: Beats;
  readonly row: number;
}

/**
 * Copies of `clips` in place (new ids, same start and track), appended to the clip list; copies
 * of grouped clips form groups of their own. The copies become the selection.
 */
export function copyInPlace(clips: readonly Clip[]): Clip[] {
  const copies = addCopies(clips.map((c) => copyClip(c)));
  editor.selection.clear();
  for (const c of copies) editor.selection.add(c.id);
  return copies;
}

/**
 * How far the clips may move: by `wanted` beats, but none before beat 0. A clip that already
 * starts before 0 (an automatic transition can put one there) bounds nothing, so such a
 * selection is never jumped to the right.
 */
export function clampDelta(origins: readonly MoveOrigin[], wanted: Beats): Beats {
  let earliest = Infinity;
  for (const o of origins) earliest = Math.min(earliest, o.startBeat);
  return Math.max(wanted, 0 - Math.max(0, earliest));
}

/**
 * The row offset the clips may take: the topmost stays on row 0 or below, and reaches at most one
 * row past the `baseCount` tracks there were when the move began.
 */
export function clampRows(origins: readonly MoveOrigin[], wanted: number, baseCount: number): number {
  let top = Infinity;
  for (const o of origins) top = Math.min(top, o.row);
  return Math.max(0 - top, Math.min(wanted, baseCount - top));
}

/**
 * Puts every moving clip at its first start + `delta` on its first row + `rows`. Tracks the clips
 * need below the last are added (named `name`) and their ids pushed onto `made`; tracks of `made`
 * that are no longer needed go again, last made first. Returns whether tracks were added or removed.
 */
export function placeMoved(
  origins: readonly MoveOrigin[],
  delta: Beats,
  rows: number,
  made: string[],
  name: string,
): boolean {
  let lowest = 0;
  for (const o of origins) lowest = Math.max(lowest, o.row + rows);
  let changed = false;
  while (state.tracks.length <= lowest) {
    made.push(addTrack(name).id);
    changed = true;
  }
  while (made.length > 0 && state.tracks.length - 1 > lowest && state.tracks.at(-1)!.id === made.at(-1)) {
    state.tracks.pop();
    made.pop();
    changed = true;
  }
  for (const o of origins) {
    o.clip.startBeat = o.startBeat + delta;
    o.clip.trackId = state.tracks[o.row + rows]!.id;
  }
  return changed;
}
