// Byte-exact audio files and signals for the sources' tests, made in code so each test shows
// the bytes it depends on.

import type { AudioFile } from '../audioFiles';

export type ChunkSpec = readonly [id: string, data: Uint8Array];

function ascii(text: string): Uint8Array {
  return Uint8Array.from(text, (c) => c.charCodeAt(0));
}

/** A RIFF or IFF file: header, then the chunks with their sizes, odd ones padded. */
function container(
  kind: 'RIFF' | 'FORM',
  form: string,
  chunks: readonly ChunkSpec[],
  littleEndian: boolean,
): ArrayBuffer {
  const body = chunks.reduce((n, [, data]) => n + 8 + data.length + (data.length & 1), 4);
  const bytes = new Uint8Array(8 + body);
  const view = new DataView(bytes.buffer);
  bytes.set(ascii(kind), 0);
  view.setUint32(4, body, littleEndian);
  bytes.set(ascii(form), 8);
  let at = 12;
  for (const [id, data] of chunks) {
    bytes.set(ascii(id), at);
    view.setUint32(at + 4, data.length, littleEndian);
    bytes.set(data, at + 8);
    at += 8 + data.length + (data.length & 1);
  }
  return bytes.buffer;
}

export function riffWave(chunks: readonly ChunkSpec[]): ArrayBuffer {
  return container('RIFF', 'WAVE', chunks, true);
}

/** A 16-bit PCM WAV of one channel, with more chunks after the sound data. */
export function wavFile(samples: Float32Array, rate: number, extra: readonly ChunkSpec[] = []): ArrayBuffer {
  const fmt = new Uint8Array(16);
  const format = new DataView(fmt.buffer);
  format.setUint16(0, 1, true);
  format.setUint16(2, 1, true);
  format.setUint32(4, rate, true);
  format.setUint32(8, rate * 2, true);
  format.setUint16(12, 2, true);
  format.setUint16(14, 16, true);
  const data = new Uint8Array(samples.length * 2);
  const pcm = new DataView(data.buffer);
  samples.forEach((v, i) => pcm.setInt16(i * 2, Math.round(v * 32767), true));
  return riffWave([['fmt ', fmt], ['data', data], ...extra]);
}

/** The "acid" chunk of a WAV loop. */
export function acidChunk({
  flags = 0,
  beats = 0,
  tempo = 0,
}: {
  flags?: number;
  beats?: number;
  tempo?: number;
}): ChunkSpec {
  const data = new Uint8Array(24);
  const view = new DataView(data.buffer);
  view.setUint32(0, flags, true);
  view.setUint32(12, beats, true);
  view.setFloat32(20, tempo, true);
  return ['acid', data];
}

/** The "basc" chunk of an Apple Loop. */
export function bascChunk(beats: number): ChunkSpec {
  const data = new Uint8Array(10);
  new DataView(data.buffer).setUint32(4, beats, false);
  return ['basc', data];
}

/** A sample rate as an 80-bit IEEE extended float, as AIFF stores it. */
function extended80(rate: number): Uint8Array {
  const bytes = new Uint8Array(10);
  const view = new DataView(bytes.buffer);
  const exponent = Math.floor(Math.log2(rate));
  const mantissa = rate / 2 ** exponent; // 1 ≤ m < 2
  view.setUint16(0, exponent + 16383);
  const hi = Math.floor(mantissa * 2 ** 31);
  view.setUint32(2, hi);
  view.setUint32(6, Math.round((mantissa * 2 ** 31 - hi) * 2 ** 32));
  return bytes;
}

export type AiffCompression = 'NONE' | 'sowt' | 'fl32' | 'FL32' | 'fl64' | 'FL64' | 'ulaw';

export interface AiffSpec {
  channels: readonly Float32Array[];
  rate: number;
  /** Integer sample size; ignored for the floats. */
  bits?: 8 | 16 | 24 | 32;
  /** Any value makes an AIFC file. */
  compression?: AiffCompression;
  /** Chunks before the format chunk. */
  lead?: readonly ChunkSpec[];
  /** Chunks after the sound data. */
  extra?: readonly ChunkSpec[];
  /** Frames the header claims; defaults to the real count. */
  claimedFrames?: number;
}

const FLOAT_BYTES: Partial<Record<AiffCompression, 4 | 8>> = { fl32: 4, FL32: 4, fl64: 8, FL64: 8 };

function encodeSamples(channels: readonly Float32Array[], bits: number, compression: AiffCompression): Uint8Array {
  const frames = channels[0]?.length ?? 0;
  const floatBytes = FLOAT_BYTES[compression];
  const bytes = floatBytes ?? bits / 8;
  const out = new Uint8Array(frames * channels.length * bytes);
  const view = new DataView(out.buffer);
  const little = compression === 'sowt';
  let at = 0;
  for (let f = 0; f < frames; f++) {
    for (const channel of channels) {
      const v = channel[f]!;
      if (floatBytes === 8) view.setFloat64(at, v);
      else if (floatBytes === 4) view.setFloat32(at, v);
      else if (bytes === 1) view.setInt8(at, Math.round(v * 127));
      else if (bytes === 2) view.setInt16(at, Math.round(v * 32767), little);
      else if (bytes === 4) view.setInt32(at, Math.round(v * 2147483647), little);
      else {
        const s = Math.round(v * 8388607) & 0xffffff;
        const b = [(s >> 16) & 0xff, (s >> 8) & 0xff, s & 0xff];
        out.set(little ? b.reverse() : b, at);
      }
      at += bytes;
    }
  }
  return out;
}

export function aiffFile({
  channels,
  rate,
  bits = 16,
  compression,
  lead = [],
  extra = [],
  claimedFrames,
}: AiffSpec): ArrayBuffer {
  const aifc = compression !== undefined;
  const comm = new Uint8Array(aifc ? 24 : 18);
  const view = new DataView(comm.buffer);
  view.setUint16(0, channels.length);
  view.setUint32(2, claimedFrames ?? channels[0]?.length ?? 0);
  view.setUint16(6, bits);
  comm.set(extended80(rate), 8);
  if (aifc) {
    comm.set(ascii(compression), 18);
    // An empty compression name (a Pascal string of length 0, padded).
    comm.set([0, 0], 22);
  }
  const samples = encodeSamples(channels, bits, compression ?? 'NONE');
  const ssnd = new Uint8Array(8 + samples.length);
  ssnd.set(samples, 8);
  return container('FORM', aifc ? 'AIFC' : 'AIFF', [...lead, ['COMM', comm], ['SSND', ssnd], ...extra], false);
}

/** Short decaying clicks at a steady tempo, the first at `firstClick` seconds. */
export function clickTrack(bpm: number, seconds: number, rate: number, firstClick = 0): Float32Array {
  const out = new Float32Array(Math.round(seconds * rate));
  const period = (60 / bpm) * rate;
  const clickLength = Math.round(rate * 0.02);
  for (let at = firstClick * rate; at < out.length; at += period) {
    const start = Math.round(at);
    for (let i = 0; i < clickLength && start + i < out.length; i++) {
      out[start + i] = 0.9 * Math.exp(-i / (clickLength / 5)) * Math.sin((2 * Math.PI * 1000 * i) / rate);
    }
  }
  return out;
}

/** A file reference to bytes made in memory, counting its reads. */
export interface MemoryFile extends AudioFile {
  readonly reads: number;
}

export function memoryFile(
  bytes: ArrayBuffer,
  name: string,
  { lastModified = 1_700_000_000_000, path }: { lastModified?: number; path?: string } = {},
): MemoryFile {
  let reads = 0;
  return {
    name,
    size: bytes.byteLength,
    lastModified,
    ...(path === undefined ? {} : { path }),
    get reads() {
      return reads;
    },
    arrayBuffer: () => {
      reads++;
      return Promise.resolve(bytes.slice(0));
    },
  };
}
