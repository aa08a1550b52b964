// Measures preparing a five-minute stereo song for the stem and voice tools: the decoded audio
// written as a 32-bit float WAV and its SHA-1 (`stemWavFor`), the time and the memory it adds
// at its peak (the WAV is twice the size of the decoded audio, which the editor holds anyway).
//
// Run by scripts/bench (bundled with esbuild, then `node --expose-gc`).

import '../audio/sourceRecord';
import { PlanarAudio } from '../audio/decodedAudio';
import { editor } from '../model/editor';
import type { Source } from '../model/source';
import { dropStemWav, stemWavFor } from './toolRun';

const SR = 44100;
const SECONDS = 300;

function memoryMb(): number {
  (globalThis as { gc?: () => void }).gc?.();
  const { heapUsed, arrayBuffers } = process.memoryUsage();
  return (heapUsed + arrayBuffers) / 2 ** 20;
}

const frames = SR * SECONDS;
const channels = [0, 1].map((ch) => {
  const data = new Float32Array(frames);
  for (let i = 0; i < frames; i++) data[i] = 0.3 * Math.sin((2 * Math.PI * (220 + ch * 110) * i) / SR);
  return data;
});
const song = { id: 'song.wav', name: 'song.wav', buffer: new PlanarAudio(channels, SR) } as unknown as Source;
editor.sources.set(song.id, song);

const before = memoryMb();
let peak = before;
const watch = setInterval(() => (peak = Math.max(peak, memoryMb())), 5);
const runs: number[] = [];
for (let i = 0; i < 5; i++) {
  dropStemWav();
  const t0 = performance.now();
  const wav = await stemWavFor(song);
  runs.push(performance.now() - t0);
  peak = Math.max(peak, memoryMb());
  if (wav.digest?.length !== 40) throw new Error('no digest');
}
clearInterval(watch);
runs.sort((a, b) => a - b);
console.log(
  `stemWavFor, ${SECONDS / 60}-minute stereo song at ${SR} Hz: median ${runs[2]!.toFixed(0)} ms ` +
    `(min ${runs[0]!.toFixed(0)}, max ${runs[4]!.toFixed(0)}); ` +
    `memory above the decoded song at the peak ${(peak - before).toFixed(0)} MB ` +
    `(decoded song ${((frames * 2 * 4) / 2 ** 20).toFixed(0)} MB)`,
);
