// Songs for the analysis module's tests, made in code: drums, chords and noise from a fixed seed,
// so every run hears the same signal.

import type { FloatAudio } from './floatWav';

/** A fixed-seed noise source in −1 … 1. */
function noise(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 31 - 1;
  };
}

/** Adds voice(t) for `length` seconds from `at` seconds. */
export function strike(out: Float32Array, sr: number, at: number, length: number, voice: (t: number) => number): void {
  const from = Math.round(at * sr);
  const to = Math.min(out.length, from + Math.round(length * sr));
  for (let i = from; i < to; i++) out[i]! += voice((i - from) / sr);
}

/** Kick on every beat, noise snare on 2 and 4, hats on eighths, and a minor-key cadence. */
export function song(bpm: number, tonic: number, seconds: number, sr: number): FloatAudio {
  const drums = new Float32Array(Math.round(seconds * sr));
  const chords = new Float32Array(drums.length);
  const hiss = noise(7);
  const beat = 60 / bpm;
  for (let k = 0; k * beat < seconds; k++) {
    strike(
      drums,
      sr,
      k * beat,
      0.3,
      (t) => 0.9 * Math.exp(-t / 0.08) * Math.sin(2 * Math.PI * (50 * t + 3 * (1 - Math.exp(-t / 0.03)))),
    );
    if (k % 2) strike(drums, sr, k * beat, 0.2, (t) => 0.45 * Math.exp(-t / 0.04) * hiss());
    for (const half of [0, 0.5])
      strike(drums, sr, (k + half) * beat, 0.05, (t) => 0.15 * Math.exp(-t / 0.008) * hiss());
  }
  const cadence = [
    [0, 3, 7],
    [5, 8, 12],
    [7, 11, 14],
    [0, 3, 7],
  ];
  for (let c = 0; c * 2 < seconds; c++) {
    const chord = cadence[c % cadence.length]!;
    for (const midi of [36 + tonic + chord[0]!, ...chord.map((d) => 48 + tonic + d)]) {
      const hz = 440 * 2 ** ((midi - 69) / 12);
      strike(chords, sr, c * 2, 2, (t) => {
        let sum = 0;
        for (let h = 1; h <= 6; h++) sum += Math.sin(2 * Math.PI * hz * h * t) / (h * h);
        return 0.08 * Math.min(1, t / 0.01, (2 - t) / 0.01) * sum;
      });
    }
  }
  const left = drums.map((v, i) => v + 0.7 * chords[i]!);
  const right = chords.map((v, i) => v + 0.7 * drums[i]!);
  return { sr, channels: [left, right] };
}
