// The DSP core's WebAssembly build on the four-minute benchmark song that bench-song writes
// (scripts/bench makes it first, and sets these figures beside the native ones).
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { bench, describe } from 'vitest';

import { analyzeTempo, detectKey, wsolaStretch } from './dsp';

const songFile = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench/song.wav');

/** The song as bench-song writes it: 16-bit PCM behind a plain 44-byte header. */
function readSong(): { sr: number; channels: Float32Array[] } {
  const bytes = readFileSync(songFile);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint16(22, true);
  const frames = view.getUint32(40, true) / (2 * count);
  const channels = Array.from({ length: count }, () => new Float32Array(frames));
  for (let i = 0; i < frames; i++)
    channels.forEach((c, ch) => (c[i] = view.getInt16(44 + (i * count + ch) * 2, true) / 32768));
  return { sr: view.getUint32(24, true), channels };
}

const song = existsSync(songFile) ? readSong() : null;
// Each run takes a good part of a second: a few runs say enough.
const runs = { time: 0, iterations: 5, warmupIterations: 1 };

describe.skipIf(!song)('DSP core (WebAssembly) on the benchmark song', () => {
  const { sr, channels } = song!;
  bench(
    'analyzeTempo + detectKey',
    () => {
      analyzeTempo(channels, sr);
      detectKey(channels, sr);
    },
    runs,
  );
  bench('wsolaStretch at rate 1.06', () => void wsolaStretch(channels, 1.06, sr), runs);
});
