// The songs the beat mapper's benchmarks follow.

import { PlanarAudio } from '../audio/decodedAudio';

/** A stereo click track drifting from 118 to 122 BPM over `minutes`. */
export function driftingSong(minutes: number, sr: number): PlanarAudio {
  const seconds = minutes * 60;
  const left = new Float32Array(seconds * sr);
  for (let t = 0.5, k = 0; t < seconds - 0.1; t += 60 / (118 + (4 * t) / seconds), k++) {
    const at = Math.round(t * sr);
    for (let i = 0; i < 0.03 * sr; i++) {
      left[at + i] = (k % 4 ? 0.5 : 0.9) * Math.exp(-i / (0.004 * sr)) * Math.sin((2 * Math.PI * 1000 * i) / sr);
    }
  }
  return new PlanarAudio([left, left.slice()], sr);
}
