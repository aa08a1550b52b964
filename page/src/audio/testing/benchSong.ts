// The four-minute benchmark song that bench-song writes (scripts/bench makes it before the page's
// benchmarks run), read for the page's benchmarks; null when it has not been made.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

/** Where scripts/bench keeps the song and what the benchmarks write beside it. */
export const BENCH_DIR = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');
const songFile = path.join(BENCH_DIR, 'song.wav');

export interface BenchSong {
  sr: number;
  channels: Float32Array[];
}

/** The song as bench-song writes it: 16-bit PCM behind a plain 44-byte header. */
export function readBenchSong(): BenchSong | null {
  if (!existsSync(songFile)) return null;
  const bytes = readFileSync(songFile);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint16(22, true);
  const frames = view.getUint32(40, true) / (2 * count);
  const channels = Array.from({ length: count }, () => new Float32Array(frames));
  for (let i = 0; i < frames; i++)
    channels.forEach((c, ch) => (c[i] = view.getInt16(44 + (i * count + ch) * 2, true) / 32768));
  return { sr: view.getUint32(24, true), channels };
}
