import { describe, expect, it } from 'vitest';

import { pcmBytes } from './pcmBytes';

/** A dither source whose two numbers cancel: the 16-bit values are then the plain rounding. */
const noDither = () => 0.5;

function int24(bytes: Uint8Array, at: number, littleEndian: boolean): number {
  const [a, b, c] = littleEndian
    ? [bytes[at + 2]!, bytes[at + 1]!, bytes[at]!]
    : [bytes[at]!, bytes[at + 1]!, bytes[at + 2]!];
  return ((a << 24) | (b << 16) | (c << 8)) >> 8;
}

function samples(bytes: Uint8Array, bits: 16 | 24 | 32, littleEndian: boolean): number[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const step = bits / 8;
  return Array.from({ length: bytes.length / step }, (_, i) =>
    bits === 16
      ? view.getInt16(i * step, littleEndian)
      : bits === 24
        ? int24(bytes, i * step, littleEndian)
        : view.getFloat32(i * step, littleEndian),
  );
}

describe('pcmBytes', () => {
  // Two channels, so each case also shows the interleaving: left, right, left, right, …
  const left = Float32Array.of(1.5, 0.5, -1, 0);
  const right = Float32Array.of(-1.5, -0.5, 1, -(2 ** -20));

  it.each([
    // Clamped to ±1; halves round toward positive infinity.
    [24, [8388607, -8388607, 4194304, -4194303, -8388607, 8388607, 0, -8]],
    [16, [32767, -32767, 16384, -16383, -32767, 32767, 0, 0]],
    // Unchanged, beyond ±1 too.
    [32, [1.5, -1.5, 0.5, -0.5, -1, 1, 0, -(2 ** -20)]],
  ] as const)('writes %i-bit samples interleaved, in either byte order', (bits, expected) => {
    for (const littleEndian of [true, false]) {
      expect(samples(pcmBytes([left, right], bits, littleEndian, noDither), bits, littleEndian)).toEqual(expected);
    }
  });

  it('puts the 24-bit peak in three bytes, least significant first only when little-endian', () => {
    expect([...pcmBytes([Float32Array.of(1.5, -1)], 24, true)]).toEqual([0xff, 0xff, 0x7f, 0x01, 0x00, 0x80]);
    expect([...pcmBytes([Float32Array.of(1.5, -1)], 24, false)]).toEqual([0x7f, 0xff, 0xff, 0x80, 0x00, 0x01]);
  });

  it('dithers 16-bit silence with a triangular spread of one step either way', () => {
    const silence = new Float32Array(100_000);
    const values = samples(pcmBytes([silence], 16, true), 16, true);
    const count = (v: number) => values.filter((x) => x === v).length / values.length;
    expect(values.every((v) => v >= -1 && v <= 1)).toBe(true);
    // Beyond half a step either way: an eighth of the triangle on each side.
    expect(count(1)).toBeCloseTo(0.125, 1);
    expect(count(-1)).toBeCloseTo(0.125, 1);
  });

  it('never wraps full scale around to the negative peak when the dither pushes past it', () => {
    const values = samples(pcmBytes([new Float32Array(1000).fill(1)], 16, true), 16, true);
    expect(new Set(values)).toEqual(new Set([32767, 32766]));
  });

  it.each([
    ['no channels', [], 16, 'No channels to write'],
    ['uneven channels', [new Float32Array(3), new Float32Array(2)], 16, 'Channels differ in length: 3 and 2'],
    ['8 bits', [new Float32Array(3)], 8, 'Samples are written at 16, 24 or 32 bits, not 8'],
  ] as const)('refuses %s', (_, chs, bits, message) => {
    expect(() => pcmBytes(chs, bits as 16, true)).toThrow(message);
  });
});
