// Automation lines: one line per mixer setting of a track, a list of { beat, v } points. While a
// line exists it drives its setting instead of the knob; its value is straight between points
// and level beyond the ends.

import { fmtFilter } from './effects';
import { fmtDb, fmtPan, fmtPercent, fmtSignedDb } from './formats';
import type { AutomationParam, AutomationPoint, Track } from './project';
import type { Beats } from './units';

export interface EnvParam {
  readonly label: string;
  readonly min: number;
  readonly max: number;
  /** The setting's value on a track without points: the knob. */
  readonly knob: (t: Track) => number;
  readonly format: (v: number) => string;
  readonly color: string;
}

/** In menu and scheduling order. */
export const ENV_PARAMS: Readonly<Record<AutomationParam, EnvParam>> = {
  // Volume points multiply the fader (through a gain of their own), so the knob value is 1.
  volume: { label: 'Volume', min: 0, max: 1.5, knob: () => 1, format: fmtDb, color: '#7ddc6f' },
  pan: { label: 'Pan', min: -1, max: 1, knob: (t) => t.pan, format: fmtPan, color: '#4fe0d0' },
  filter: { label: 'Filter', min: -1, max: 1, knob: (t) => t.fx.filter, format: fmtFilter, color: '#ff8a3d' },
  bass: { label: 'Bass', min: -15, max: 15, knob: (t) => t.fx.eq.bass, format: fmtSignedDb, color: '#c792ff' },
  treble: { label: 'Treble', min: -15, max: 15, knob: (t) => t.fx.eq.treble, format: fmtSignedDb, color: '#ffd84f' },
  echo: { label: 'Echo amount', min: 0, max: 1, knob: (t) => t.fx.echo.mix, format: fmtPercent, color: '#4fb3ff' },
  reverb: {
    label: 'Reverb amount',
    min: 0,
    max: 1,
    knob: (t) => t.fx.reverb.mix,
    format: fmtPercent,
    color: '#ff5f8a',
  },
};

export const ENV_PARAM_NAMES = Object.keys(ENV_PARAMS) as readonly AutomationParam[];

const NO_POINTS: readonly AutomationPoint[] = Object.freeze([]);

export function autoPoints(t: Track, param: AutomationParam): readonly AutomationPoint[] {
  return t.env?.[param] ?? NO_POINTS;
}

/** A line exists: its list has at least one point. */
export function hasEnv(t: Track, param: AutomationParam): boolean {
  return autoPoints(t, param).length > 0;
}

/** The value of a point list at beat `b`; `dflt` without points. */
export function lineValueAt(pts: readonly AutomationPoint[], b: Beats, dflt: number): number {
  const n = pts.length;
  if (n === 0) return dflt;
  if (b <= pts[0]!.beat) return pts[0]!.v;
  if (b >= pts[n - 1]!.beat) return pts[n - 1]!.v;
  // The first point at or after b; the lists stay short, but scheduling asks for many beats.
  let lo = 1;
  let hi = n - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (pts[mid]!.beat >= b) hi = mid;
    else lo = mid + 1;
  }
  const p = pts[lo - 1]!;
  const q = pts[lo]!;
  if (q.beat === p.beat) return q.v;
  return p.v + ((q.v - p.v) * (b - p.beat)) / (q.beat - p.beat);
}

/** The line's value at beat `b`: the knob's value when the track has no points for `param`. */
export function envValueAt(t: Track, param: AutomationParam, b: Beats): number {
  const pts = autoPoints(t, param);
  return pts.length ? lineValueAt(pts, b, 0) : ENV_PARAMS[param].knob(t);
}

/** Height in the lane, 0 (bottom) … 1 (top); volume on a fader-like law that gives quiet levels room. */
export function envNorm(param: AutomationParam, v: number): number {
  const { min, max } = ENV_PARAMS[param];
  if (param === 'volume') return Math.sqrt(Math.max(0, v) / max);
  return (v - min) / (max - min);
}

export function envDenorm(param: AutomationParam, n: number): number {
  const { min, max } = ENV_PARAMS[param];
  const c = Math.min(1, Math.max(0, n));
  if (param === 'volume') return c * c * max;
  return min + c * (max - min);
}

/**
 * The beats at which scheduling sets a line over a … b: both ends and every point between. The
 * filter's mapping to frequencies is exponential, so its line is also set every quarter beat and
 * the straight ramps between approximate the sweep.
 */
export function envStepBeats(param: AutomationParam, pts: readonly AutomationPoint[], a: Beats, b: Beats): Beats[] {
  const beats: Beats[] = [a, b];
  for (const p of pts) if (p.beat > a && p.beat < b) beats.push(p.beat);
  if (param === 'filter') for (let x = Math.ceil(4 * a) / 4; x < b; x += 0.25) beats.push(x);
  beats.sort((x, y) => x - y);
  return beats.filter((x, i) => i === 0 || x !== beats[i - 1]);
}
