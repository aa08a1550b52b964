import { describe, expect, it } from 'vitest';

import { PlanarAudio } from './decodedAudio';
import { detect, monoMix } from './detection';
import { analyzeTempo, detectKey, mixMono } from './dsp';
import { clickTrack } from './testing/audioBytes';

function noise(length: number, seed: number): Float32Array {
  let x = seed;
  return Float32Array.from({ length }, () => {
    x = (x * 1103515245 + 12345) % 2 ** 31;
    return x / 2 ** 30 - 1;
  });
}

describe('monoMix', () => {
  it.each([1, 2, 3])('mixes %d channels bit for bit as the analysis module does', (count) => {
    const channels = Array.from({ length: count }, (_, c) => noise(4097, c + 1));
    const mine = monoMix(channels);
    expect(mine).toEqual(mixMono(channels));
    // A new array: handing it to the worker must not take the song's own samples.
    expect(mine.buffer).not.toBe(channels[0]!.buffer);
  });
});

describe('detect', () => {
  it('measures tempo and key exactly as the analysis module does on all channels', async () => {
    const rate = 22050;
    const clicks = clickTrack(125, 8, rate, 0.1);
    const tone = Float32Array.from(clicks, (v, i) => v + 0.3 * Math.sin((2 * Math.PI * 196 * i) / rate));
    const channels = [clicks, tone];
    const found = await detect(new PlanarAudio(channels, rate), { tempo: true, key: true });
    expect(found).toEqual({ tempo: analyzeTempo(channels, rate), key: detectKey(channels, rate) });
    expect(found.tempo?.bpm).toBe(125);
  });

  it('measures only what is asked for', async () => {
    const audio = new PlanarAudio([clickTrack(120, 5, 11025)], 11025);
    expect(await detect(audio, { tempo: false, key: true })).toEqual({ key: expect.any(Object) });
    expect(await detect(audio, { tempo: false, key: false })).toEqual({});
    // Too short to measure: null, not absent.
    expect(await detect(new PlanarAudio([new Float32Array(100)], 11025), { tempo: true, key: true })).toEqual({
      tempo: null,
      key: null,
    });
  });
});
