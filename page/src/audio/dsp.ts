// The analysis module: the DSP core's WebAssembly build behind plain functions on channel
// arrays. One instance per thread (the page and the stretch worker each load this module);
// its heap buffers are reused from call to call.

import createDspCore, { type DspCore } from 'wavelorn-dsp-core';

const core: DspCore = await createDspCore();

const FLOAT_BYTES = 4;
const DOUBLE_BYTES = 8;

export interface TempoEstimate {
  /** Beats per minute: whole when within 0.06 of a whole number, else 2 decimals. */
  bpm: number;
  /** Seconds from the start of the file to the first beat, less than one beat. */
  firstBeat: number;
}

export interface KeyEstimate {
  /** Tonic pitch class, 0 = C … 11 = B. */
  pc: number;
  mode: 'major' | 'minor';
}

export interface BeatTrace {
  /** Ascending beat times in seconds; times[i] is beat number first + i. */
  times: number[];
  /** ≤ 0: beat 0 is the starting beat. */
  first: number;
}

// One growing allocation for the inputs and outputs of a call.
let arena = 0;
let arenaFloats = 0;
// Results of the measurements: two doubles (or two int32s).
const results = core._malloc(2 * DOUBLE_BYTES);

/** A float offset into the heap with room for `floats` values. */
function reserve(floats: number): number {
  if (floats > arenaFloats) {
    const want = Math.max(floats, Math.ceil(arenaFloats * 1.5));
    if (arena) core._free(arena);
    arena = 0;
    arenaFloats = 0;
    const pointer = core._malloc(want * FLOAT_BYTES);
    if (!pointer) throw new RangeError(`The analysis module could not reserve ${want * FLOAT_BYTES} bytes`);
    arena = pointer;
    arenaFloats = want;
  }
  return arena / FLOAT_BYTES;
}

function checkChannels(channels: readonly Float32Array[]): number {
  const length = channels[0]?.length ?? 0;
  const uneven = channels.find((c) => c.length !== length);
  if (uneven) throw new RangeError(`Channels differ in length: ${length} and ${uneven.length}`);
  return length;
}

/**
 * Copies the channels into the heap, planar, with room for `extra` floats after them.
 * Returns the float offset of the first channel.
 */
function copyIn(channels: readonly Float32Array[], length: number, extra = 0): number {
  const input = reserve(length * channels.length + extra);
  // The heap view changes when memory grows: read it after reserving.
  const heap = core.HEAPF32;
  channels.forEach((channel, c) => heap.set(channel, input + c * length));
  return input;
}

/** The average of all channels, sample by sample. */
export function mixMono(channels: readonly Float32Array[]): Float32Array {
  const length = checkChannels(channels);
  if (channels.length === 0 || length === 0) return new Float32Array(0);
  const input = copyIn(channels, length, length);
  const output = input + length * channels.length;
  core._wl_mix_mono(input * FLOAT_BYTES, channels.length, length, output * FLOAT_BYTES);
  return core.HEAPF32.slice(output, output + length);
}

/** Tempo and first beat of a song, or null under about 4 s of audio. */
export function analyzeTempo(channels: readonly Float32Array[], sr: number): TempoEstimate | null {
  const length = checkChannels(channels);
  const input = copyIn(channels, length);
  if (!core._wl_analyze_tempo(input * FLOAT_BYTES, channels.length, length, sr, results)) return null;
  const out = core.HEAPF64.subarray(results / DOUBLE_BYTES, results / DOUBLE_BYTES + 2);
  return { bpm: out[0]!, firstBeat: out[1]! };
}

/** Musical key of a song, or null under about 0.74 s of audio. */
export function detectKey(channels: readonly Float32Array[], sr: number): KeyEstimate | null {
  const length = checkChannels(channels);
  const input = copyIn(channels, length);
  if (!core._wl_detect_key(input * FLOAT_BYTES, channels.length, length, sr, results)) return null;
  const out = core.HEAP32.subarray(results / 4, results / 4 + 2);
  return { pc: out[0]!, mode: out[1] ? 'minor' : 'major' };
}

/**
 * Beat times through a song whose tempo drifts, from a known beat at `t0` seconds with beat
 * length `period` seconds; the beat length stays within period × (1 ± maxDrift).
 */
export function followBeats(
  channels: readonly Float32Array[],
  sr: number,
  t0: number,
  period: number,
  maxDrift = 0.12,
): BeatTrace {
  const length = checkChannels(channels);
  const input = copyIn(channels, length);
  const block = core._wl_follow_beats(input * FLOAT_BYTES, channels.length, length, sr, t0, period, maxDrift);
  if (!block) throw new RangeError('The analysis module ran out of memory following beats');
  const heap = core.HEAPF64;
  const at = block / DOUBLE_BYTES;
  const first = heap[at]!;
  const times = Array.from(heap.subarray(at + 2, at + 2 + heap[at + 1]!));
  core._free(block);
  return { times, first };
}

/**
 * Time-stretched copies of the channels, pitch unchanged: `rate` source seconds per second of
 * output, floor(length / rate) samples each. Rates within 1e-4 of 1 give copies; an unusable
 * rate or sample rate gives empty channels.
 */
export function wsolaStretch(channels: readonly Float32Array[], rate: number, sr: number): Float32Array[] {
  const length = checkChannels(channels);
  const outLength = core._wl_wsola_output_length(length, rate, sr);
  const input = copyIn(channels, length, outLength * channels.length);
  const output = input + length * channels.length;
  core._wl_wsola_stretch(input * FLOAT_BYTES, channels.length, length, rate, sr, output * FLOAT_BYTES);
  const heap = core.HEAPF32;
  return channels.map((_, c) => heap.slice(output + c * outLength, output + (c + 1) * outLength));
}
