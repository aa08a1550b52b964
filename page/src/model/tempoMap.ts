// The tempo map: the project's start tempo and its tempo markers as a list of segments, and the
// conversions between timeline beats and seconds.
//
// Drawing and scheduling convert thousands of times per frame, so the segment list is kept and
// rebuilt only when its inputs change: the start tempo (compared by value) and the marker list
// (compared by identity: `state` freezes every list assigned to it with its markers, so an edit
// must assign a new list, and an in-place change throws). Every conversion therefore sees an
// edit at once, with no invalidation call to forget.

import { state, type TempoMarker } from './project';
import type { Beats, Sec } from './units';

export interface TempoSeg {
  readonly beat: Beats;
  /** Tempo at the segment's start. */
  readonly bpm: number;
  /** Tempo at its end (differs only in a ramp). */
  readonly bpm1: number;
  /** Beats; infinite for the last segment. */
  readonly len: Beats;
  /** Start time. */
  readonly sec: Sec;
  readonly ramp: boolean;
}

/** A ramp whose ends differ by no more than this is steady. */
const RAMP_MIN_BPM_CHANGE = 1e-6;

/** Seconds that `db` beats last from the start of the segment. */
export function secIn(seg: TempoSeg, db: Beats): Sec {
  if (!seg.ramp || db <= 0) return (db * 60) / seg.bpm;
  // The tempo grows linearly per beat, so time is the logarithm of the tempo ratio; log1p keeps
  // it exact for nearly flat ramps.
  const k = (seg.bpm1 - seg.bpm) / seg.len;
  return (60 / k) * Math.log1p((k * db) / seg.bpm);
}

/** Beats that `dt` seconds cover from the start of the segment: the inverse of `secIn`. */
export function beatsIn(seg: TempoSeg, dt: Sec): Beats {
  if (!seg.ramp || dt <= 0) return (dt * seg.bpm) / 60;
  const k = (seg.bpm1 - seg.bpm) / seg.len;
  return (seg.bpm * Math.expm1((dt * k) / 60)) / k;
}

/** The segments of a start tempo and a marker list, in beat order. */
export function buildTempoSegs(bpm: number, tempos: readonly TempoMarker[]): TempoSeg[] {
  const points: Array<{ beat: Beats; bpm: number; ramp: boolean }> = [{ beat: 0, bpm, ramp: false }];
  // Array sort is stable: markers on one beat keep their list order, so the later one wins.
  const later = tempos.filter((m) => m.beat > 0).sort((a, b) => a.beat - b.beat);
  for (const m of later) points.push({ beat: m.beat, bpm: m.bpm, ramp: m.ramp === true });

  const segs: TempoSeg[] = [];
  let sec = 0;
  for (let i = 0; i < points.length; i++) {
    const point = points[i]!;
    const next = points[i + 1];
    const ramp = next !== undefined && next.ramp && Math.abs(next.bpm - point.bpm) > RAMP_MIN_BPM_CHANGE;
    const seg: TempoSeg = {
      beat: point.beat,
      bpm: point.bpm,
      bpm1: ramp ? next.bpm : point.bpm,
      len: next ? next.beat - point.beat : Infinity,
      sec,
      ramp,
    };
    segs.push(seg);
    if (next) sec += secIn(seg, seg.len);
  }
  return segs;
}

let cachedBpm = NaN;
let cachedTempos: readonly TempoMarker[] | null = null;
let cachedSegs: readonly TempoSeg[] = [];

/** The current project's segments. */
export function tempoSegs(): readonly TempoSeg[] {
  if (state.tempos !== cachedTempos || state.bpm !== cachedBpm) {
    cachedSegs = buildTempoSegs(state.bpm, state.tempos);
    cachedTempos = state.tempos;
    cachedBpm = state.bpm;
  }
  return cachedSegs;
}

/** The last segment starting at or before `b`; the first one for beats before 0. */
export function segAtBeat(segs: readonly TempoSeg[], b: Beats): TempoSeg {
  let lo = 0;
  let hi = segs.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (segs[mid]!.beat <= b) lo = mid;
    else hi = mid - 1;
  }
  return segs[lo]!;
}

/**
 * The last segment starting at or before `t`; the first one for times before 0. A twin of
 * `segAtBeat` on purpose: one search keyed by the field's name made secToBeat three times slower.
 */
function segAtSec(segs: readonly TempoSeg[], t: Sec): TempoSeg {
  let lo = 0;
  let hi = segs.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (segs[mid]!.sec <= t) lo = mid;
    else hi = mid - 1;
  }
  return segs[lo]!;
}

/** Seconds from the start of the song at timeline beat `b`; negative beats run at the start tempo. */
export function beatToSec(b: Beats): Sec {
  return secOfBeat(tempoSegs(), b);
}

export function secToBeat(t: Sec): Beats {
  return beatOfSec(tempoSegs(), t);
}

/** The tempo in force at beat `b`. */
export function bpmAt(b: Beats): number {
  return bpmOfBeat(tempoSegs(), b);
}

/** Seconds per beat at beat `b`. */
export function spb(b: Beats = 0): Sec {
  return 60 / bpmAt(b);
}

function secOfBeat(segs: readonly TempoSeg[], b: Beats): Sec {
  const s = segAtBeat(segs, b);
  return s.sec + secIn(s, b - s.beat);
}

function beatOfSec(segs: readonly TempoSeg[], t: Sec): Beats {
  const s = segAtSec(segs, t);
  return s.beat + beatsIn(s, t - s.sec);
}

function bpmOfBeat(segs: readonly TempoSeg[], b: Beats): number {
  const s = segAtBeat(segs, b);
  if (!s.ramp) return s.bpm;
  return s.bpm + (s.bpm1 - s.bpm) * Math.min(1, Math.max(0, (b - s.beat) / s.len));
}

/**
 * The conversions of one fixed segment list, handed to code that schedules or renders so that it
 * converts with the map it was given rather than whatever the project holds by then.
 */
export interface TempoMap {
  readonly segs: readonly TempoSeg[];
  beatToSec(b: Beats): Sec;
  secToBeat(t: Sec): Beats;
  bpmAt(b: Beats): number;
}

export function tempoMapOf(segs: readonly TempoSeg[]): TempoMap {
  return {
    segs,
    beatToSec: (b) => secOfBeat(segs, b),
    secToBeat: (t) => beatOfSec(segs, t),
    bpmAt: (b) => bpmOfBeat(segs, b),
  };
}

let currentMap: TempoMap | null = null;

/** The current project's tempo map, the same object until the tempo changes. */
export function currentTempoMap(): TempoMap {
  const segs = tempoSegs();
  if (currentMap?.segs !== segs) currentMap = tempoMapOf(segs);
  return currentMap;
}
