// The DSP core's WebAssembly build on the four-minute benchmark song that bench-song writes
// (scripts/bench makes it first, and sets these figures beside the native ones). The loudness and
// true peak measured are written beside the song (page-loudness.json) for the comparison.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { bench, describe } from 'vitest';

import { analyzeTempo, detectKey, measureLufs, truePeak, wsolaStretch } from './dsp';
import { masterBuffer } from './mastering';
import { BENCH_DIR, readBenchSong } from './testing/benchSong';

const song = readBenchSong();
// Each run takes a good part of a second: a few runs say enough.
const runs = { time: 0, iterations: 5, warmupIterations: 1 };

describe.skipIf(!song)('DSP core (WebAssembly) on the benchmark song', () => {
  const { sr, channels } = song!;
  const measured = { lufs: measureLufs(channels, sr), tp: 20 * Math.log10(truePeak(channels)) };
  writeFileSync(path.join(BENCH_DIR, 'page-loudness.json'), JSON.stringify(measured));
  bench(
    'analyzeTempo + detectKey',
    () => {
      analyzeTempo(channels, sr);
      detectKey(channels, sr);
    },
    runs,
  );
  bench('wsolaStretch at rate 1.06', () => void wsolaStretch(channels, 1.06, sr), runs);
  bench(
    'measureLufs + truePeak',
    () => {
      measureLufs(channels, sr);
      truePeak(channels);
    },
    runs,
  );
  // End to end as the export masters (in Node on this thread, as the page does without its
  // worker), each run on a fresh copy of the song, the copy included.
  bench(
    'masterBuffer to stream',
    async () =>
      void (await masterBuffer(
        channels.map((c) => c.slice()),
        sr,
        'stream',
        'clean',
      )),
    { time: 0, iterations: 3, warmupIterations: 0 },
  );
});
