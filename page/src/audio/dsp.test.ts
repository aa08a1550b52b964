import { describe, expect, it } from 'vitest';

import { analyzeTempo, detectKey, followBeats, mixMono, wsolaStretch } from './dsp';

describe('mixMono through the WebAssembly core', () => {
  it('averages the channels sample by sample', () => {
    const left = Float32Array.of(1, 0.5, -1);
    const right = Float32Array.of(0, 0.5, 1);
    expect(Array.from(mixMono([left, right]))).toEqual([0.5, 0.5, 0]);
  });

  it('keeps working when a later call needs a larger buffer', () => {
    mixMono([new Float32Array(4)]);
    const big = new Float32Array(1 << 20).fill(0.25);
    // Not a mix to 0: fresh heap memory reads 0 too, so only a mix of other values shows that
    // the input really reached the grown buffer.
    const mono = mixMono([big, big.map((v) => v * 2)]);
    expect(mono.length).toBe(1 << 20);
    expect(mono.every((v) => v === 0.375)).toBe(true);
  });

  it('gives nothing for no channels and refuses uneven ones', () => {
    expect(mixMono([]).length).toBe(0);
    expect(() => mixMono([new Float32Array(3), new Float32Array(2)])).toThrow(/differ in length: 3 and 2/);
  });
});

describe('the analysis functions at their edges', () => {
  const uneven = [new Float32Array(5), new Float32Array(4)];
  it.each([
    ['analyzeTempo', () => analyzeTempo(uneven, 44100)],
    ['detectKey', () => detectKey(uneven, 44100)],
    ['followBeats', () => followBeats(uneven, 44100, 0, 0.5)],
    ['wsolaStretch', () => wsolaStretch(uneven, 1.5, 44100)],
  ])('%s refuses channels of different lengths', (_, call) => {
    expect(call).toThrow(/differ in length: 5 and 4/);
  });

  it('give nothing measurable for no audio', () => {
    expect(analyzeTempo([], 44100)).toBeNull();
    expect(detectKey([new Float32Array(0)], 44100)).toBeNull();
    expect(followBeats([], 44100, 1.5, 0.5)).toEqual({ times: [1.5], first: 0 });
    expect(wsolaStretch([], 1.5, 44100)).toEqual([]);
  });

  it('measure ten seconds of silence as 58.8 BPM from 0 in C major', () => {
    const silence = [new Float32Array(441000), new Float32Array(441000)];
    expect(analyzeTempo(silence, 44100)).toEqual({ bpm: 58.8, firstBeat: 0 });
    expect(detectKey(silence, 44100)).toEqual({ pc: 0, mode: 'major' });
    const trace = followBeats(silence, 44100, 5, 0.5);
    expect(trace.first).toBe(-9);
    expect(trace.times).toHaveLength(19);
  });

  it('stretch to floor(length / rate) samples per channel, or to nothing for an unusable rate', () => {
    const tone = Float32Array.from({ length: 44100 }, (_, i) => Math.sin(i / 10));
    expect(wsolaStretch([tone, tone], 1.25, 44100).map((c) => c.length)).toEqual([35280, 35280]);
    expect(wsolaStretch([tone], 1.00005, 44100)[0]).toEqual(tone);
    for (const rate of [0, -1, Number.NaN, Number.POSITIVE_INFINITY])
      expect(wsolaStretch([tone, tone], rate, 44100).map((c) => c.length)).toEqual([0, 0]);
  });
});
