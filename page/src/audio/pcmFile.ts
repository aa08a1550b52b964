// What the WAV and AIFF writers share: a header with four-character codes and sizes in unsigned
// 32-bit fields, followed by the interleaved samples, built in memory in one pass. Sound data that
// does not fit those fields is refused with a message, rather than written under a header whose
// sizes have wrapped around (a file that players read as a few seconds of sound, or as damaged).
// Both formats keep chunks at even lengths: an odd count of sample bytes (24-bit mono, an odd
// number of frames) is followed by a zero pad byte that the outer size counts and the sound
// chunk's size does not, or strict readers lose the chunk after it or call the file damaged.

import { fmtTime } from '../model/formats';
import { FORMATS } from './exportFormats';
import { pcmLayout, writePcm, type PcmBits, type PcmLayout, type Random } from './pcmBytes';

const SIZE_FIELD_MAX = 0xffff_ffff;

export interface PcmFileFormat {
  readonly key: 'wav' | 'aiff';
  readonly headerBytes: number;
  readonly littleEndian: boolean;
  /**
   * Writes the header (all of `headerBytes`) for sample data of this layout; `outerSize` is what
   * the file's outer size field holds (everything after that field, pad byte included).
   */
  writeHeader(view: DataView, layout: PcmLayout, sampleRate: number, outerSize: number): void;
}

export function writeFourCC(view: DataView, at: number, id: string): void {
  for (let i = 0; i < 4; i++) view.setUint8(at + i, id.charCodeAt(i));
}

const article = (name: string) => (/^[AEIOU]/.test(name) ? 'an' : 'a');
const either = (choices: readonly number[]) => `${choices.slice(0, -1).join(', ')} or ${choices.at(-1)}`;

/**
 * Fails unless the sample bytes of `layout` plus `overhead` (what the largest size field counts
 * besides them) fit a 32-bit size field. The message names the longest length that fits.
 */
function checkSizeFields(name: string, layout: PcmLayout, sampleRate: number, overhead: number): void {
  if (layout.byteCount + overhead <= SIZE_FIELD_MAX) return;
  const { bits, channels, frames, blockAlign } = layout;
  const longest = Math.floor((SIZE_FIELD_MAX - overhead) / blockAlign) / sampleRate;
  throw new RangeError(
    `Too long for ${article(name)} ${name} file: ${fmtTime(frames / sampleRate, false)} at ${bits} bits, ` +
      `${sampleRate} Hz and ${channels} channel${channels === 1 ? '' : 's'} is more than its 4 GB size fields ` +
      `hold (${fmtTime(longest, false)} at most)`,
  );
}

/** The file of `chs` at `sr` Hz in `format` (16-bit samples are dithered with `random`). */
export function encodePcmFile(
  format: PcmFileFormat,
  chs: readonly Float32Array[],
  sr: number,
  bits: PcmBits,
  random: Random,
): Uint8Array<ArrayBuffer> {
  const { name, bits: offered } = FORMATS[format.key];
  if (!(offered as readonly number[]).includes(bits)) {
    throw new RangeError(`${name} is written at ${either(offered)} bits, not ${bits}`);
  }
  if (!Number.isInteger(sr) || sr <= 0) throw new RangeError(`${name} files need a whole sample rate, not ${sr}`);
  const layout = pcmLayout(chs, bits);
  const pad = layout.byteCount % 2;
  // In both formats the outer size counts everything after its own field: the largest size.
  const overhead = format.headerBytes - 8 + pad;
  checkSizeFields(name, layout, sr, overhead);

  const bytes = new Uint8Array(format.headerBytes + layout.byteCount + pad);
  const view = new DataView(bytes.buffer);
  format.writeHeader(view, layout, sr, overhead + layout.byteCount);
  writePcm(chs, bits, format.littleEndian, view, format.headerBytes, random);
  return bytes;
}
