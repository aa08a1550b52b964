// AIFF files: FORM, COMM (with the sample rate as an 80-bit extended float) and SSND, then
// big-endian integer samples at 16 or 24 bits. The library preview and the program's own AIFF
// reader (aiff.ts) read them back.

import type { PcmBits, Random } from './pcmBytes';
import { encodePcmFile, writeFourCC, type PcmFileFormat } from './pcmFile';

const EXPONENT_BIAS = 16383;

/**
 * Writes `rate` as an 80-bit IEEE extended float: sign and 15-bit exponent, then a 64-bit
 * mantissa whose integer bit is explicit (so its top bit is set).
 */
function writeExtendedRate(view: DataView, at: number, rate: number): void {
  const exponent = Math.floor(Math.log2(rate));
  const mantissa = rate / 2 ** exponent;
  const hi = Math.floor(mantissa * 2 ** 31);
  const lo = Math.floor((mantissa * 2 ** 31 - hi) * 2 ** 32);
  view.setUint16(at, EXPONENT_BIAS + exponent);
  view.setUint32(at + 2, hi);
  view.setUint32(at + 6, lo);
}

const AIFF: PcmFileFormat = {
  key: 'aiff',
  headerBytes: 54,
  littleEndian: false,
  writeHeader(view, { byteCount, channels, frames, bits }, sampleRate, outerSize) {
    writeFourCC(view, 0, 'FORM');
    view.setUint32(4, outerSize);
    writeFourCC(view, 8, 'AIFF');
    writeFourCC(view, 12, 'COMM');
    view.setUint32(16, 18);
    view.setUint16(20, channels);
    view.setUint32(22, frames);
    view.setUint16(26, bits);
    writeExtendedRate(view, 28, sampleRate);
    writeFourCC(view, 38, 'SSND');
    view.setUint32(42, 8 + byteCount);
    // Offset and block size: the samples start right away, in no blocks.
    view.setUint32(46, 0);
    view.setUint32(50, 0);
  },
};

/** The bytes of an AIFF file of `chs` at `sr` Hz (16-bit samples are dithered). */
export function encodeAiff(
  chs: readonly Float32Array[],
  sr: number,
  bits: PcmBits,
  random: Random = Math.random,
): Uint8Array<ArrayBuffer> {
  return encodePcmFile(AIFF, chs, sr, bits, random);
}
