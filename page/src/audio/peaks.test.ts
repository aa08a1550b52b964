import { describe, expect, it } from 'vitest';

import { PlanarAudio } from './decodedAudio';
import { computePeaks } from './peaks';

describe('computePeaks', () => {
  it('gives one bin to a 0.004 s file, its loudest sample', () => {
    const samples = Float32Array.from({ length: 176 }, (_, i) => (i === 100 ? -0.8 : 0.1));
    const peaks = computePeaks(new PlanarAudio([samples], 44100));
    expect(Array.from(peaks)).toEqual([Math.fround(0.8)]);
  });

  it('takes the largest absolute value over all channels in each 1/200 s', () => {
    // 300 Hz: bins of 1.5 samples, so they cover 1, 2, 1, 2 … samples (0–1, 1–3, 3–4, 4–6).
    const left = Float32Array.of(0.1, -0.2, 0.3, 0, 0.05, 0.04);
    const right = Float32Array.of(0, 0.25, -0.1, -0.5, 0, 0);
    const peaks = computePeaks(new PlanarAudio([left, right], 300));
    expect(Array.from(peaks)).toEqual([0.1, 0.3, 0.5, 0.05].map(Math.fround));
  });

  it('has ceil(duration × 200) bins', () => {
    // 2 samples of 300 Hz last 0.0067 s: 2 bins, the second cut short at the last frame.
    const peaks = computePeaks(new PlanarAudio([Float32Array.of(0.5, -0.75)], 300));
    expect(Array.from(peaks)).toEqual([0.5, 0.75]);
    expect(computePeaks(new PlanarAudio([new Float32Array(44100)], 44100))).toHaveLength(200);
    expect(computePeaks(new PlanarAudio([new Float32Array(0)], 44100))).toHaveLength(0);
  });
});
