// AIFF and AIFC files, decoded by the program itself: the platform decoders read few of them.
// Integer samples in either byte order and 32/64-bit floats; compressed AIFC is left to others.

import { chunksOf, formOf, fourCC } from './chunks';
import { PlanarAudio } from './decodedAudio';

const RATE_MIN = 3000;
const RATE_MAX = 384000;

type Encoding = 'big' | 'little' | 'float32' | 'float64';

const ENCODINGS: Readonly<Record<string, Encoding>> = {
  NONE: 'big',
  sowt: 'little',
  fl32: 'float32',
  FL32: 'float32',
  fl64: 'float64',
  FL64: 'float64',
};

interface Format {
  channels: number;
  frames: number;
  bits: number;
  rate: number;
  compression: string;
}

/** The 80-bit IEEE extended float of the sample rate. */
function extendedFloat(view: DataView, at: number): number {
  const exponent = (view.getUint16(at) & 0x7fff) - 16383;
  const mantissa = view.getUint32(at + 2) * 2 ** 32 + view.getUint32(at + 6);
  return mantissa * 2 ** (exponent - 63);
}

function readComm(view: DataView, start: number, size: number, aifc: boolean): Format {
  return {
    channels: view.getUint16(start),
    frames: view.getUint32(start + 2),
    bits: view.getUint16(start + 6),
    rate: extendedFloat(view, start + 8),
    compression: aifc && size >= 22 ? fourCC(view, start + 18) : 'NONE',
  };
}

/** A reader of one sample at a byte offset, as a float in −1 … 1. */
function sampleReader(view: DataView, encoding: Encoding, bytes: number): ((at: number) => number) | null {
  const little = encoding === 'little';
  switch (encoding) {
    case 'float32':
      return (at) => view.getFloat32(at);
    case 'float64':
      return (at) => view.getFloat64(at);
    default:
      break;
  }
  switch (bytes) {
    case 1:
      return (at) => view.getInt8(at) / 128;
    case 2:
      return (at) => view.getInt16(at, little) / 32768;
    case 3:
      return (at) => {
        const [hi, mid, lo] = little ? [at + 2, at + 1, at] : [at, at + 1, at + 2];
        const value = (view.getUint8(hi) << 16) | (view.getUint8(mid) << 8) | view.getUint8(lo);
        return ((value << 8) >> 8) / 8388608;
      };
    case 4:
      return (at) => view.getInt32(at, little) / 2 ** 31;
    default:
      return null;
  }
}

function decode(view: DataView): PlanarAudio | null {
  const form = formOf(view);
  if (form !== 'AIFF' && form !== 'AIFC') return null;
  let format: Format | null = null;
  let dataStart: number | null = null;
  for (const chunk of chunksOf(view, false)) {
    if (chunk.id === 'COMM') format = readComm(view, chunk.start, chunk.size, form === 'AIFC');
    else if (chunk.id === 'SSND') dataStart = chunk.start + 8 + view.getUint32(chunk.start);
  }
  if (!format || dataStart === null || dataStart >= view.byteLength) return null;
  const encoding = ENCODINGS[format.compression];
  const rate = Math.round(format.rate);
  if (!encoding || format.channels === 0 || format.frames === 0 || !(rate >= RATE_MIN && rate <= RATE_MAX)) return null;

  const bytes = encoding === 'float32' ? 4 : encoding === 'float64' ? 8 : Math.ceil(format.bits / 8);
  const read = sampleReader(view, encoding, bytes);
  if (!read) return null;
  const frameBytes = bytes * format.channels;
  const frames = Math.min(format.frames, Math.floor((view.byteLength - dataStart) / frameBytes));
  if (frames === 0) return null;
  const channels = Array.from({ length: format.channels }, () => new Float32Array(frames));
  for (let f = 0, at = dataStart; f < frames; f++) {
    for (const channel of channels) {
      channel[f] = read(at);
      at += bytes;
    }
  }
  return new PlanarAudio(channels, rate);
}

/** The file's samples at its own rate (rounded), or null for a file this decoder does not read. */
export function decodeAiff(bytes: ArrayBuffer): PlanarAudio | null {
  try {
    return decode(new DataView(bytes));
  } catch (error) {
    // A header cut short.
    if (error instanceof RangeError) return null;
    throw error;
  }
}
