// The timing of audio the editor made itself (a bounce, a recording) from the timeline beat where
// it begins: it locks to the project's grid exactly as it was made, at rate 1 there.

import type { BeatAnchor } from './source';
import type { TempoMap } from './tempoMap';
import type { Beats, FileSec } from './units';

export interface MediaTiming {
  readonly bpm: number | null;
  readonly firstBeat: FileSec;
  readonly beatMap: readonly BeatAnchor[] | null;
  readonly beatmatch: boolean;
}

/** Audio placed without a beat of its own: it plays at its own speed wherever it goes. */
export const UNMATCHED: MediaTiming = { bpm: null, firstBeat: 0, beatMap: null, beatmatch: false };

const EPS = 1e-9;

/**
 * The timing of `duration` seconds of audio made from timeline beat `from`: the tempo there, the
 * first beat on the next whole beat, and where the tempo changes within it, a beat map with an
 * anchor on every whole beat (its beat 0 that first whole beat).
 */
export function mediaTiming(map: TempoMap, from: Beats, duration: FileSec): MediaTiming {
  const t0 = map.beatToSec(from);
  const first = Math.ceil(from - EPS);
  const firstBeat = Math.max(0, map.beatToSec(first) - t0);
  const bpm = map.bpmAt(from);
  const end = map.secToBeat(t0 + duration);
  const changes = map.segs.some(
    (s) => (s.beat > from + EPS && s.beat < end - EPS) || (s.ramp && s.beat < end && s.beat + s.len > from),
  );
  if (!changes) return { bpm, firstBeat, beatMap: null, beatmatch: true };
  const beatMap: BeatAnchor[] = [];
  for (let b = first; b <= end + EPS; b++) beatMap.push({ t: map.beatToSec(b) - t0, beat: b - first });
  if (beatMap.length < 2) return { bpm, firstBeat, beatMap: null, beatmatch: true };
  return { bpm, firstBeat, beatMap, beatmatch: true };
}
