import { describe, expect, it } from 'vitest';

import { decodeAiff } from './aiff';
import { aiffFile, type AiffSpec } from './testing/audioBytes';

const left = Float32Array.of(0, 0.5, -0.5, 0.25, -1, 0.75);
const right = Float32Array.of(0.125, -0.25, 1 - 2 ** -7, -0.75, 0.5, 0);

function decoded(spec: Omit<AiffSpec, 'channels'>) {
  return decodeAiff(aiffFile({ channels: [left, right], ...spec }));
}

describe('decodeAiff', () => {
  it.each([
    ['AIFF 8-bit', { bits: 8 }, 2 ** -7],
    ['AIFF 16-bit', { bits: 16 }, 2 ** -15],
    ['AIFF 24-bit', { bits: 24 }, 2 ** -23],
    ['AIFF 32-bit', { bits: 32 }, 2 ** -31],
    ['AIFC NONE 24-bit', { bits: 24, compression: 'NONE' }, 2 ** -23],
    ['AIFC sowt 16-bit', { bits: 16, compression: 'sowt' }, 2 ** -15],
    ['AIFC sowt 24-bit', { bits: 24, compression: 'sowt' }, 2 ** -23],
    ['AIFC sowt 32-bit', { bits: 32, compression: 'sowt' }, 2 ** -31],
    ['AIFC fl32', { compression: 'fl32' }, 0],
    ['AIFC FL32', { compression: 'FL32' }, 0],
    ['AIFC fl64', { compression: 'fl64' }, 0],
    ['AIFC FL64', { compression: 'FL64' }, 0],
  ] as const)('reads %s into planar floats at the file rate', (_, spec, step) => {
    const audio = decoded({ rate: 44100, ...spec })!;
    expect(audio.sampleRate).toBe(44100);
    expect(audio.numberOfChannels).toBe(2);
    expect(audio.length).toBe(6);
    [left, right].forEach((want, c) => {
      const got = audio.getChannelData(c);
      // The writer scales by 2^(bits−1) − 1, the reader divides by 2^(bits−1).
      want.forEach((v, i) => expect(Math.abs(got[i]! - v)).toBeLessThanOrEqual(step * 1.01 + 1e-12));
    });
  });

  it('keeps the order of the bytes apart: the same data read the other way is other audio', () => {
    const bytes = aiffFile({ channels: [left], rate: 44100, bits: 16, compression: 'sowt' });
    // Marked as big-endian instead.
    new Uint8Array(bytes).set([0x4e, 0x4f, 0x4e, 0x45], 12 + 8 + 18);
    expect(decodeAiff(bytes)!.getChannelData(0)[1]).not.toBeCloseTo(0.5, 2);
  });

  it('rounds the sample rate to a whole number and refuses rates outside 3000–384000 Hz', () => {
    expect(decoded({ rate: 22050.4 })!.sampleRate).toBe(22050);
    expect(decoded({ rate: 3000 })!.sampleRate).toBe(3000);
    expect(decoded({ rate: 384000 })!.sampleRate).toBe(384000);
    expect(decoded({ rate: 2000 })).toBeNull();
    expect(decoded({ rate: 400000 })).toBeNull();
  });

  it('leaves other compressions, other files and empty ones to the platform decoder', () => {
    expect(decoded({ rate: 44100, compression: 'ulaw' })).toBeNull();
    expect(decodeAiff(new Uint8Array([0x52, 0x49, 0x46, 0x46, 0, 0, 0, 0, 0x57, 0x41, 0x56, 0x45]).buffer)).toBeNull();
    expect(decodeAiff(new ArrayBuffer(8))).toBeNull();
    expect(decodeAiff(aiffFile({ channels: [new Float32Array(0)], rate: 44100 }))).toBeNull();
    expect(decodeAiff(aiffFile({ channels: [], rate: 44100 }))).toBeNull();
  });

  it('walks past odd-sized chunks and clamps the frames to the bytes that are there', () => {
    const bytes = aiffFile({
      channels: [left, right],
      rate: 48000,
      claimedFrames: 1000,
      lead: [['NAME', Uint8Array.of(65, 66, 67)]],
    });
    const audio = decodeAiff(bytes)!;
    expect(audio.length).toBe(6);
    expect(audio.getChannelData(0)[1]).toBeCloseTo(0.5, 4);
  });

  it('gives null for a header cut short', () => {
    const bytes = aiffFile({ channels: [left], rate: 44100 });
    expect(decodeAiff(bytes.slice(0, 12 + 8 + 10))).toBeNull();
  });
});
