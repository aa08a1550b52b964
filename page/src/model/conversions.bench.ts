// Timing conversions on a large project: 500 tempo markers (every fifth a ramp) and 2000 clips of
// 200 songs, half of them beat-matched and some with beat maps. Each task converts a batch of
// 100 positions: divide its mean time by 100 for the time per call. The "rebuilt" tasks replace the
// marker list before every call, so each conversion rebuilds the segment list as it would
// without the kept copy.

import { bench, describe } from 'vitest';

import { clipSrcAt } from './clipTiming';
import { editor } from './editor';
import { makeTempoMarker, state, type Clip } from './project';
import type { Source } from './source';
import { beatToSec, secToBeat } from './tempoMap';

const MARKERS = 500;
const CLIPS = 2000;
const SONGS = 200;

state.tempos = Array.from({ length: MARKERS }, (_, i) =>
  makeTempoMarker(8 * (i + 1), 80 + ((i * 37) % 90), i % 5 === 0),
);
for (let i = 0; i < SONGS; i++) {
  const id = `song${i}.wav`;
  const src = { id, bpm: 90 + (i % 60), firstBeat: 0.1 * (i % 7), beatmatch: i % 2 === 0 } as Source;
  if (i % 10 === 0)
    src.beatMap = Array.from({ length: 64 }, (_, k) => ({ t: 0.3 + k * 0.52 + 0.01 * Math.sin(k), beat: 4 * k }));
  editor.sources.set(id, src);
}
const clips: Clip[] = Array.from({ length: CLIPS }, (_, i) => ({
  id: `c${i}`,
  trackId: `t${i % 40}`,
  sourceId: `song${i % SONGS}.wav`,
  startBeat: 2 * i,
  offset: 1 + (i % 5),
  length: 30,
  gain: 1,
}));
state.clips = clips;

const lastBeat = 8 * MARKERS + 64;
const BATCH = 100;
const beats = Float64Array.from({ length: BATCH }, (_, i) => lastBeat * ((i * 0.6180339887498949) % 1));
const seconds = beats.map((b) => beatToSec(b));
const clipAt = Array.from({ length: BATCH }, (_, i) => clips[(i * 37) % CLIPS]!);

// Each conversion as its own task body, so "kept" and "rebuilt" run the very same calls.
const conversions: Record<string, (i: number) => number> = {
  beatToSec: (i) => beatToSec(beats[i]!),
  secToBeat: (i) => secToBeat(seconds[i]!),
  clipSrcAt: (i) => clipSrcAt(clipAt[i]!, clipAt[i]!.startBeat + (i % 16)),
};

let sink = 0;
for (const [name, convert] of Object.entries(conversions)) {
  describe(`${name} ×${BATCH}`, () => {
    bench('segment list kept', () => {
      let sum = 0;
      for (let i = 0; i < BATCH; i++) sum += convert(i);
      sink += sum;
    });
    bench('segment list rebuilt', () => {
      let sum = 0;
      for (let i = 0; i < BATCH; i++) {
        state.tempos = state.tempos.slice();
        sum += convert(i);
      }
      sink += sum;
    });
  });
}

// Keeps the results alive so the work cannot be optimised away.
export { sink };
