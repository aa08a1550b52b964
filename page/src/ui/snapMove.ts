// Where a moved clip lands: on a nearby edge (beat 0, the playhead, any clip that is not moving)
// within 8 px, by its start or by its end; else its start on the grid.

import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { snap } from '../model/grid';
import { state } from '../model/project';
import type { Beats } from '../model/units';

/** How near an edge catches a moving clip. */
export const EDGE_SNAP_PX = 8;

/**
 * The start beat for a clip of `length` beats that the mouse would put at `desired`. Candidates
 * are met in order (0, the playhead, each other clip's start then end); only a strictly nearer one
 * replaces an earlier answer, and a start match is tried before an end match on each.
 */
export function snapMove(desired: Beats, length: Beats, moving: ReadonlySet<string>, skipSnap: boolean): Beats {
  if (skipSnap) return desired;
  const candidates: Beats[] = [0, editor.playhead];
  for (const c of state.clips) {
    if (moving.has(c.id)) continue;
    candidates.push(c.startBeat, clipEnd(c));
  }
  let best = EDGE_SNAP_PX / editor.pxPerBeat;
  let answer: Beats | null = null;
  for (const e of candidates) {
    const byStart = Math.abs(desired - e);
    if (byStart < best) {
      best = byStart;
      answer = e;
    }
    const byEnd = Math.abs(desired + length - e);
    if (byEnd < best) {
      best = byEnd;
      answer = e - length;
    }
  }
  return answer ?? snap(desired);
}
