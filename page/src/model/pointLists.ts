// A clip's gain and pan lines: point lists in beats from the clip's start, straight between
// points and level beyond the ends.

import type { Clip, LinePoint, PointList } from './project';
import type { Beats } from './units';

/** Points closer than this are a step, not a slope. */
const STEP_BEATS = 1e-9;

/** The line's value `r` beats from the clip's start; `dflt` without points. */
export function ptsValueAt(pts: PointList | undefined, r: Beats, dflt: number): number {
  if (!pts || pts.length === 0) return dflt;
  const first = pts[0]!;
  if (r <= first.r) return first.v;
  for (let i = 1; i < pts.length; i++) {
    const q = pts[i]!;
    if (q.r >= r) {
      const p = pts[i - 1]!;
      if (q.r - p.r < STEP_BEATS) return q.v;
      return p.v + ((q.v - p.v) * (r - p.r)) / (q.r - p.r);
    }
  }
  return pts[pts.length - 1]!.v;
}

export function clipGainAt(c: Clip, b: Beats): number {
  return c.gain * ptsValueAt(c.gainPts, b - c.startBeat, 1);
}

export function clipPanAt(c: Clip, b: Beats): number {
  return Math.min(1, Math.max(-1, ptsValueAt(c.panPts, b - c.startBeat, c.pan ?? 0)));
}

export function hasClipPan(c: Clip): boolean {
  return (c.panPts?.length ?? 0) > 0 || (c.pan ?? 0) !== 0;
}

/**
 * The two lists of a clip cut `at` beats from its start. Both keep the value at the cut, so the
 * line does not jump; the right list starts at its own 0.
 */
export function splitPts(pts: PointList | undefined, at: Beats): [PointList | undefined, PointList | undefined] {
  if (!pts || pts.length === 0) return [pts, pts];
  const v = ptsValueAt(pts, at, 1);
  const left: LinePoint[] = pts.filter((p) => p.r < at);
  left.push({ r: at, v });
  const right: LinePoint[] = [{ r: 0, v }];
  for (const p of pts) if (p.r > at) right.push({ r: p.r - at, v: p.v });
  return [left, right];
}
