// A file's own beats: where they lie in the file, from its tempo and first beat or from a
// hand-made beat map.

import { editor } from './editor';
import type { BeatAnchor, Source } from './source';
import { beatToSec, bpmAt, secToBeat } from './tempoMap';
import type { Beats, FileSec } from './units';

type MaybeSource = Source | null | undefined;

/** The fields the conversions between a file's seconds and its beats read. */
export type BeatTiming = Pick<Source, 'bpm' | 'firstBeat' | 'beatMap'>;

export function sourceOf(id: string): Source | undefined {
  return editor.sources.get(id);
}

/**
 * The file locks to the beat grid: it is known, beat matching is on (a record without the field
 * has the default, on) and its tempo is known.
 */
export function matched(src: MaybeSource): src is Source & { bpm: number } {
  return !!src && src.beatmatch !== false && !!src.bpm;
}

/** The speed factor of a steady file at beat `b`. */
export function rateOf(src: MaybeSource, b: Beats = 0): number {
  return matched(src) ? bpmAt(b) / src.bpm : 1;
}

export function hasMap<S extends BeatTiming>(src: S | null | undefined): src is S & { beatMap: readonly BeatAnchor[] } {
  return !!src?.beatMap && src.beatMap.length >= 2;
}

/**
 * A beat map the timing can divide by: a list of anchors that each lie strictly after the one
 * before, in seconds and in beats.
 */
export function isBeatMap(value: unknown): value is BeatAnchor[] {
  if (!Array.isArray(value)) return false;
  return value.every((a: unknown, i) => {
    if (typeof a !== 'object' || a === null) return false;
    const { t, beat } = a as Record<string, unknown>;
    if (typeof t !== 'number' || typeof beat !== 'number') return false;
    const before = value[i - 1] as BeatAnchor | undefined;
    return Number.isFinite(t) && Number.isFinite(beat) && (!before || (t > before.t && beat > before.beat));
  });
}

// The pair of neighbouring anchors that maps a value: the first pair whose upper anchor is at or
// past it, else the last pair, so the outer pairs' tempos extend beyond the map. Anchors strictly
// increase, so a binary search finds the same pair as a walk from the start.
function pairAt(map: readonly BeatAnchor[], value: number, key: 't' | 'beat'): number {
  let lo = 0;
  let hi = map.length - 2;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (value > map[mid + 1]![key]) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Source beats at `t` seconds of the file. */
export function srcBeatAt(src: BeatTiming, t: FileSec): number {
  if (!hasMap(src)) return ((t - (src.firstBeat ?? 0)) * (src.bpm ?? 0)) / 60;
  const m = src.beatMap;
  const i = pairAt(m, t, 't');
  const a = m[i]!;
  const b = m[i + 1]!;
  return a.beat + ((t - a.t) * (b.beat - a.beat)) / (b.t - a.t);
}

/** Seconds of the file at source beat `x`: the inverse of `srcBeatAt`. */
export function srcTimeAtBeat(src: BeatTiming, x: number): FileSec {
  if (!hasMap(src)) return (src.firstBeat ?? 0) + (x * 60) / (src.bpm ?? 0);
  const m = src.beatMap;
  const i = pairAt(m, x, 'beat');
  const a = m[i]!;
  const b = m[i + 1]!;
  return a.t + ((x - a.beat) * (b.t - a.t)) / (b.beat - a.beat);
}

/** The file's own tempo around `t`. */
export function srcBpmAt(src: Source, t: FileSec): number | null {
  if (!hasMap(src)) return src.bpm;
  return (srcBeatAt(src, t + 0.05) - srcBeatAt(src, t - 0.05)) * 600;
}

/** Where the file's first whole beat lies: where a new clip's beat grid begins. */
export function firstBeatTime(src: Source): FileSec {
  if (!hasMap(src)) return src.firstBeat ?? 0;
  return Math.max(0, srcTimeAtBeat(src, Math.ceil(srcBeatAt(src, 0) - 1e-6)));
}

/** Timeline beats that `secs` seconds of the file take when placed at beat `b`. */
export function srcSpanBeats(src: MaybeSource, b: Beats, secs: FileSec): Beats {
  if (!matched(src)) return secToBeat(beatToSec(b) + secs) - b;
  const t0 = firstBeatTime(src);
  return srcBeatAt(src, t0 + secs) - srcBeatAt(src, t0);
}
