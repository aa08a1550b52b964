import { describe, expect, it } from 'vitest';

import { decodeAiff } from './aiff';
import { encodeAiff } from './aiffFile';

const text = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
const hex = (bytes: Uint8Array) => [...bytes].map((b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');

describe('encodeAiff', () => {
  it('writes FORM, COMM and SSND with their sizes, then big-endian samples', () => {
    const bytes = encodeAiff([new Float32Array(1000), new Float32Array(1000)], 48000, 24);
    const view = new DataView(bytes.buffer);
    expect(bytes.length).toBe(54 + 6000);
    expect({
      form: text(bytes, 0),
      formSize: view.getUint32(4),
      aiff: text(bytes, 8),
      comm: text(bytes, 12),
      commSize: view.getUint32(16),
      channels: view.getUint16(20),
      frames: view.getUint32(22),
      bits: view.getUint16(26),
      ssnd: text(bytes, 38),
      ssndSize: view.getUint32(42),
      offset: view.getUint32(46),
      blockSize: view.getUint32(50),
    }).toEqual({
      form: 'FORM',
      formSize: 6046,
      aiff: 'AIFF',
      comm: 'COMM',
      commSize: 18,
      channels: 2,
      frames: 1000,
      bits: 24,
      ssnd: 'SSND',
      ssndSize: 6008,
      offset: 0,
      blockSize: 0,
    });
  });

  it.each([
    [48000, '40 0E BB 80 00 00 00 00 00 00'],
    [44100, '40 0E AC 44 00 00 00 00 00 00'],
    [96000, '40 0F BB 80 00 00 00 00 00 00'],
    [22050, '40 0D AC 44 00 00 00 00 00 00'],
    [8000, '40 0B FA 00 00 00 00 00 00 00'],
  ])('stores %d Hz as the 80-bit extended float %s', (rate, expected) => {
    expect(hex(encodeAiff([new Float32Array(1)], rate, 16).subarray(28, 38))).toBe(expected);
  });

  it('keeps 24-bit peaks at 8388607 and reads back through the program’s own AIFF reader', () => {
    const left = Float32Array.of(0, 1.5, -0.25, 0.5);
    const right = Float32Array.of(-1.5, 0.125, 0.75, -1);
    const bytes = encodeAiff([left, right], 44100, 24);
    // Frame 1, left: after the header and one frame of two 3-byte samples.
    expect(hex(bytes.subarray(60, 63))).toBe('7F FF FF');
    const audio = decodeAiff(bytes.buffer)!;
    expect([audio.sampleRate, audio.numberOfChannels, audio.length]).toEqual([44100, 2, 4]);
    const clamped = [left, right].map((c) => c.map((x) => Math.max(-1, Math.min(1, x))));
    clamped.forEach((want, c) => want.forEach((v, i) => expect(audio.getChannelData(c)[i]).toBeCloseTo(v, 6)));
  });

  it('keeps the chunks even: an odd count of sample bytes is followed by a zero pad byte', () => {
    const bytes = encodeAiff([Float32Array.of(0.5, -0.5, 1)], 44100, 24);
    const view = new DataView(bytes.buffer);
    // The FORM size counts the pad byte; the SSND size counts only offset, block size and samples.
    expect([bytes.length, view.getUint32(4), view.getUint32(42), bytes.at(-1)]).toEqual([64, 56, 17, 0]);
    expect(decodeAiff(bytes.buffer)!.length).toBe(3);
  });

  it('refuses 32 bits (it has no float form) and sound data beyond its 4 GB size fields', () => {
    expect(() => encodeAiff([new Float32Array(2)], 44100, 32)).toThrow('AIFF is written at 16 or 24 bits, not 32');
    expect(() => encodeAiff([new Float32Array(2)], 44100.5, 16)).toThrow(
      'AIFF files need a whole sample rate, not 44100.5',
    );
    const long = Array.from({ length: 2 }, () => ({ length: 2 ** 30 }) as Float32Array);
    expect(() => encodeAiff(long, 44100, 24)).toThrow(
      'Too long for an AIFF file: 405:47 at 24 bits, 44100 Hz and 2 channels is more than its 4 GB size fields hold (270:31 at most)',
    );
  });
});
