import { describe, expect, it } from 'vitest';

import { encodeWav } from './wavFile';

const text = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));

/** Channels that claim a length without holding the samples: enough for the size checks. */
const claiming = (count: number, frames: number) =>
  Array.from({ length: count }, () => ({ length: frames }) as Float32Array);

describe('encodeWav', () => {
  it('writes one second of 16-bit stereo at 44100 Hz behind the plain 44-byte header', () => {
    const second = new Float32Array(44100);
    const bytes = encodeWav([second, second], 44100, 16);
    const view = new DataView(bytes.buffer);
    expect(bytes.length).toBe(44 + 176400);
    expect({
      riff: text(bytes, 0),
      riffSize: view.getUint32(4, true),
      wave: text(bytes, 8),
      fmt: text(bytes, 12),
      fmtSize: view.getUint32(16, true),
      format: view.getUint16(20, true),
      channels: view.getUint16(22, true),
      rate: view.getUint32(24, true),
      byteRate: view.getUint32(28, true),
      blockAlign: view.getUint16(32, true),
      bits: view.getUint16(34, true),
      data: text(bytes, 36),
      dataSize: view.getUint32(40, true),
    }).toEqual({
      riff: 'RIFF',
      riffSize: 176436,
      wave: 'WAVE',
      fmt: 'fmt ',
      fmtSize: 16,
      format: 1,
      channels: 2,
      rate: 44100,
      byteRate: 176400,
      blockAlign: 4,
      bits: 16,
      data: 'data',
      dataSize: 176400,
    });
  });

  it.each([
    // The float form keeps a peak beyond full scale; the integer form clamps it. Nine bytes of
    // 24-bit samples are followed by a pad byte.
    [32, 3, 1.5, 56],
    [24, 1, 8388607, 54],
  ] as const)('stores a 1.5 peak in a %i-bit file (format tag %i) as %d', (bits, format, peak, length) => {
    const bytes = encodeWav([Float32Array.of(0, 1.5, 0)], 48000, bits);
    const view = new DataView(bytes.buffer);
    expect(view.getUint16(20, true)).toBe(format);
    expect(view.getUint32(28, true)).toBe((48000 * bits) / 8);
    const at = 44 + bits / 8;
    const stored = bits === 32 ? view.getFloat32(at, true) : view.getUint16(at, true) | (view.getInt8(at + 2) << 16);
    expect(stored).toBe(peak);
    expect(bytes.length).toBe(length);
  });

  it('keeps the RIFF chunks even: an odd count of sample bytes is followed by a zero pad byte', () => {
    const bytes = encodeWav([Float32Array.of(0.5, -0.5, 1)], 44100, 24);
    const view = new DataView(bytes.buffer);
    // The RIFF size counts the pad byte; the data size counts only the samples.
    expect([bytes.length, view.getUint32(4, true), view.getUint32(40, true), bytes.at(-1)]).toEqual([54, 46, 9, 0]);
  });

  it('refuses sound data beyond the 4 GB of its size fields instead of wrapping them', () => {
    expect(() => encodeWav(claiming(2, 2 ** 30), 96000, 24)).toThrow(
      'Too long for a WAV file: 186:24 at 24 bits, 96000 Hz and 2 channels is more than its 4 GB size fields hold (124:16 at most)',
    );
    // Exactly 4 GiB of samples: the sizes would wrap to 0 and 36.
    expect(() => encodeWav(claiming(2, 2 ** 29), 44100, 32)).toThrow(/^Too long for a WAV file/);
  });

  it.each([
    ['8 bits', [new Float32Array(2)], 44100, 8, 'WAV is written at 16, 24 or 32 bits, not 8'],
    ['a fractional rate', [new Float32Array(2)], 44100.5, 16, 'WAV files need a whole sample rate, not 44100.5'],
    ['uneven channels', [new Float32Array(2), new Float32Array(1)], 44100, 16, 'Channels differ in length: 2 and 1'],
  ] as const)('refuses %s', (_, chs, sr, bits, message) => {
    expect(() => encodeWav(chs, sr, bits as 16)).toThrow(message);
  });
});
