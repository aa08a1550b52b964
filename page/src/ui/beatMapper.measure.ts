// Memory of following the drift through a 4- and a 10-minute drifting song: the JavaScript heap,
// the memory outside it (the analysis module's memory, which holds a copy of the song while it
// follows) and the process's resident size, before and after, with the time it took.
//
// Run by scripts/bench (bundled with esbuild, then `node --expose-gc`).

import { driftingSong } from './beatMapperSongs';
import { followBeats } from '../audio/dsp';

const SR = 44100;
const MB = 2 ** 20;

function memory(): { heap: number; external: number; rss: number } {
  (globalThis as { gc?: () => void }).gc?.();
  const m = process.memoryUsage();
  return { heap: m.heapUsed / MB, external: m.external / MB, rss: m.rss / MB };
}

const fmt = (x: number) => x.toFixed(1);

for (const minutes of [4, 10]) {
  const song = driftingSong(minutes, SR);
  const channels = [song.getChannelData(0), song.getChannelData(1)];
  const before = memory();
  const t0 = performance.now();
  const trace = followBeats(channels, SR, 0.5, 60 / 118);
  const ms = performance.now() - t0;
  const after = memory();
  console.log(
    `follow drift, ${minutes}-minute song (${trace.times.length} beats): ${ms.toFixed(0)} ms; ` +
      `heap ${fmt(before.heap)} → ${fmt(after.heap)} MB, outside the heap ${fmt(before.external)} → ` +
      `${fmt(after.external)} MB, resident ${fmt(before.rss)} → ${fmt(after.rss)} MB ` +
      `(the song itself: ${fmt((channels.length * channels[0]!.byteLength) / MB)} MB)`,
  );
}
