// Channel data as interleaved PCM sample bytes, the body of the WAV and AIFF files the program
// writes: 16-bit with triangular dither, 24-bit, or 32-bit float (which keeps values beyond ±1).

export type PcmBits = 16 | 24 | 32;

/** Uniform random numbers in [0, 1), for the dither. */
export type Random = () => number;

const MAX_16 = 32767;
const MAX_24 = 8388607;
// The dither's two uniform numbers are scaled so that it spans ±1 step of 16 bits.
const DITHER_SCALE = 1 / 32768;

/** The shape of interleaved channel data. */
export interface PcmLayout {
  readonly channels: number;
  readonly frames: number;
  readonly bits: PcmBits;
  /** channels × bits / 8 */
  readonly blockAlign: number;
  /** frames × blockAlign; may exceed what an ArrayBuffer can hold (the writers check first). */
  readonly byteCount: number;
}

/** The layout of `chs` at `bits`; fails on no channels or channels of unequal length. */
export function pcmLayout(chs: readonly Float32Array[], bits: PcmBits): PcmLayout {
  const frames = chs[0]?.length;
  if (frames === undefined) throw new RangeError('No channels to write');
  const uneven = chs.find((c) => c.length !== frames);
  if (uneven) throw new RangeError(`Channels differ in length: ${frames} and ${uneven.length}`);
  if (bits !== 16 && bits !== 24 && bits !== 32)
    throw new RangeError(`Samples are written at 16, 24 or 32 bits, not ${bits}`);
  const blockAlign = (chs.length * bits) / 8;
  return { channels: chs.length, frames, bits, blockAlign, byteCount: frames * blockAlign };
}

const clamp = (x: number) => (x < -1 ? -1 : x > 1 ? 1 : x);

/**
 * Writes the interleaved samples of `chs` into `view` from byte `offset` on (room for
 * `pcmLayout(chs, bits).byteCount` bytes). Rounding takes halves toward positive infinity.
 */
export function writePcm(
  chs: readonly Float32Array[],
  bits: PcmBits,
  littleEndian: boolean,
  view: DataView,
  offset: number,
  random: Random = Math.random,
): void {
  const { frames, blockAlign } = pcmLayout(chs, bits);
  const bytes = bits / 8;
  chs.forEach((channel, c) => {
    let at = offset + c * bytes;
    for (let i = 0; i < frames; i++, at += blockAlign) {
      const x = channel[i]!;
      if (bits === 32) {
        view.setFloat32(at, x, littleEndian);
      } else if (bits === 24) {
        const v = Math.round(clamp(x) * MAX_24);
        // Two bytes and one: the high byte keeps the sign.
        if (littleEndian) {
          view.setUint16(at, v & 0xffff, true);
          view.setInt8(at + 2, v >> 16);
        } else {
          view.setInt8(at, v >> 16);
          view.setUint16(at + 1, v & 0xffff, false);
        }
      } else {
        const dither = (random() - random()) * DITHER_SCALE;
        view.setInt16(at, Math.round(clamp(x + dither) * MAX_16), littleEndian);
      }
    }
  });
}

/** `chs` as interleaved sample bytes in the given byte order. */
export function pcmBytes(
  chs: readonly Float32Array[],
  bits: PcmBits,
  littleEndian: boolean,
  random: Random = Math.random,
): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(pcmLayout(chs, bits).byteCount);
  writePcm(chs, bits, littleEndian, new DataView(bytes.buffer), 0, random);
  return bytes;
}
