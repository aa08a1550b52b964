import { describe, expect, it } from 'vitest';

import { mixMono } from './dsp';

describe('mixMono through the WebAssembly core', () => {
  it('averages the channels sample by sample', () => {
    const left = Float32Array.of(1, 0.5, -1);
    const right = Float32Array.of(0, 0.5, 1);
    expect(Array.from(mixMono([left, right]))).toEqual([0.5, 0.5, 0]);
  });

  it('keeps working when a later call needs a larger buffer', () => {
    mixMono([new Float32Array(4)]);
    const big = new Float32Array(1 << 20).fill(0.25);
    const mono = mixMono([big, big.map((v) => -v)]);
    expect(mono.length).toBe(1 << 20);
    expect(mono.every((v) => v === 0)).toBe(true);
  });

  it('gives nothing for no channels and refuses uneven ones', () => {
    expect(mixMono([]).length).toBe(0);
    expect(() => mixMono([new Float32Array(3), new Float32Array(2)])).toThrow(/differ in length: 3 and 2/);
  });
});
