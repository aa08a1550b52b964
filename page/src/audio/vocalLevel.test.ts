import { beforeEach, describe, expect, it } from 'vitest';

import { PlanarAudio } from './decodedAudio';
import { newSourceRecord } from './sourceRecord';
import { singingLevel, trackVocalLevel } from './vocalLevel';
import { makeTrack, type Clip } from '../model/project';
import type { Source } from '../model/source';

const SR = 8000;

/** A sine of `peak` with a pause of near silence in the middle. */
function take(peak: number, seconds = 2): PlanarAudio {
  const x = new Float32Array(SR * seconds);
  for (let i = 0; i < x.length; i++) {
    const pause = i > x.length * 0.4 && i < x.length * 0.6;
    x[i] = (pause ? peak * 1e-3 : peak) * Math.sin((2 * Math.PI * 220 * i) / SR);
  }
  return new PlanarAudio([x], SR);
}

describe("the singer's level", () => {
  it('is the RMS level of the sung windows of a file, leaving out the pauses', () => {
    // A sine's RMS lies 3 dB under its peak.
    expect(singingLevel(take(0.5))).toBeCloseTo(-6.02 - 3.01, 1);
    expect(singingLevel(take(0.05))).toBeCloseTo(-26.02 - 3.01, 1);
    // Shorter than one window: nothing to measure.
    expect(singingLevel(new PlanarAudio([new Float32Array(100)], SR))).toBe(-24);
  });

  describe('of a track', () => {
    const sources = new Map<string, Source>();
    const song = (id: string, peak: number | null): void => {
      const file = { name: id, size: 0, lastModified: 0, arrayBuffer: async () => new ArrayBuffer(0) };
      const src = newSourceRecord(id, file, id, null);
      src.buffer = peak === null ? null : take(peak);
      sources.set(id, src);
    };
    beforeEach(() => {
      sources.clear();
      song('loud', 0.5);
      song('quiet', 0.05);
      song('undecoded', null);
    });

    it('is the median of its clip levels with their gains, −24 dB without decoded clips', () => {
      const t = makeTrack();
      const other = makeTrack();
      const clip = (sourceId: string, gain: number, trackId = t.id): Clip =>
        ({ id: sourceId, trackId, sourceId, startBeat: 0, offset: 0, length: 1, gain }) as Clip;
      expect(trackVocalLevel(t, [clip('undecoded', 1), clip('loud', 1, other.id)], sources)).toBe(-24);
      // −9 dB, −29 dB + 6 dB, −29 dB with a gain of 0 counted as 1: sorted −29, −23, −9.
      const clips = [clip('loud', 1), clip('quiet', 2), clip('quiet', 0), clip('undecoded', 1)];
      expect(trackVocalLevel(t, clips, sources)).toBeCloseTo(-23.01, 1);
      expect(sources.get('loud')!.vocalLevel).toBeCloseTo(-9.03, 1);
    });
  });
});
