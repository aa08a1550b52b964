// WAV files: a plain 44-byte header (RIFF, "fmt ", "data") and little-endian samples, PCM at 16
// or 24 bits, IEEE float at 32. No other chunk, also not for float data, so every reader that
// knows the canonical header reads it.

import type { PcmBits, Random } from './pcmBytes';
import { encodePcmFile, writeFourCC, type PcmFileFormat } from './pcmFile';

const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;

const WAV: PcmFileFormat = {
  key: 'wav',
  headerBytes: 44,
  littleEndian: true,
  writeHeader(view, { byteCount, channels, blockAlign, bits }, sampleRate, outerSize) {
    writeFourCC(view, 0, 'RIFF');
    view.setUint32(4, outerSize, true);
    writeFourCC(view, 8, 'WAVE');
    writeFourCC(view, 12, 'fmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, bits === 32 ? FORMAT_FLOAT : FORMAT_PCM, true);
    view.setUint16(22, channels, true);
    view.setUint32(24, sampleRate, true);
    view.setUint32(28, sampleRate * blockAlign, true);
    view.setUint16(32, blockAlign, true);
    view.setUint16(34, bits, true);
    writeFourCC(view, 36, 'data');
    view.setUint32(40, byteCount, true);
  },
};

/** The bytes of a WAV file of `chs` at `sr` Hz (16-bit samples are dithered). */
export function encodeWav(
  chs: readonly Float32Array[],
  sr: number,
  bits: PcmBits,
  random: Random = Math.random,
): Uint8Array<ArrayBuffer> {
  return encodePcmFile(WAV, chs, sr, bits, random);
}
