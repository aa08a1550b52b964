// The MP3 encoder: channel data in, MP3 bytes out, through LAME. An entry of its own (mp3.js),
// shared by the encode worker and by the interface thread when the worker fails.

import { LameEncoder, loadLame, type LameLibrary, type LameLocation } from './lameEncoder';

export { loadLame, type LameLibrary, type LameLocation };

/** Frames per call to LAME: 20 MP3 frames of 1152. */
export const MP3_BLOCK_FRAMES = 1152 * 20;
/** Blocks between progress reports (about 26 s of 44.1 kHz audio), to keep messages few. */
export const PROGRESS_EVERY_BLOCKS = 50;

/**
 * Samples from..to of `channel` as 16-bit integers: clamped to −1 … 1, negative values times
 * 32768 and others times 32767, the fraction dropped. No dither: LAME's own quantisation noise
 * is far above it.
 */
export function toInt16(channel: Float32Array, from: number, to: number, out: Int16Array): Int16Array {
  const view = out.subarray(0, to - from);
  for (let i = from; i < to; i++) {
    const x = channel[i]!;
    view[i - from] = x < 0 ? Math.max(x, -1) * 32768 : Math.min(x, 1) * 32767;
  }
  return view;
}

function concat(parts: readonly Uint8Array[]): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

/**
 * The MP3 of `chs` at `sr` Hz and `kbps` kbit/s: channel 0 on the left, channel 1 on the right
 * (channel 0 on both sides for a mono list). `onProgress` hears the fraction done before every
 * 50th block, starting with 0.
 */
export function encodeMp3(
  chs: readonly Float32Array[],
  sr: number,
  kbps: number,
  lame: LameLibrary,
  onProgress: (fraction: number) => void = () => {},
): Uint8Array<ArrayBuffer> {
  const left = chs[0];
  if (!left) throw new RangeError('No channels to encode');
  const right = chs[1] ?? left;
  if (right.length !== left.length)
    throw new RangeError(`Channels differ in length: ${left.length} and ${right.length}`);

  const total = left.length;
  const encoder = new LameEncoder(lame, sr, kbps, MP3_BLOCK_FRAMES);
  const parts: Uint8Array[] = [];
  const keep = (part: Uint8Array) => part.length > 0 && parts.push(part);
  const leftBlock = new Int16Array(MP3_BLOCK_FRAMES);
  const rightBlock = new Int16Array(MP3_BLOCK_FRAMES);
  try {
    for (let block = 0, from = 0; from < total; block++, from += MP3_BLOCK_FRAMES) {
      if (block % PROGRESS_EVERY_BLOCKS === 0) onProgress(from / total);
      const to = Math.min(from + MP3_BLOCK_FRAMES, total);
      keep(encoder.encode(toInt16(left, from, to, leftBlock), toInt16(right, from, to, rightBlock)));
    }
    keep(encoder.flush());
  } finally {
    encoder.close();
  }
  return concat(parts);
}
