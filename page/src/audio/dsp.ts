// The analysis module: the DSP core's WebAssembly build behind plain functions on channel
// arrays. One instance per thread (the page and the stretch worker each load this module);
// its heap buffers are reused from call to call.

import createDspCore, { type DspCore } from 'wavelorn-dsp-core';

import type { EqType, MasterStyle, MasterTarget } from './masterPresets';
import type { MasteredResult } from './masterReport';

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
// Results of the measurements: up to seven doubles (or int32s).
const results = core._malloc(7 * DOUBLE_BYTES);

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

/** Integrated loudness in LUFS (BS.1770-4 with the EBU R128 gates); -Infinity for silence or under 400 ms. */
export function measureLufs(channels: readonly Float32Array[], sr: number): number {
  const length = checkChannels(channels);
  const input = copyIn(channels, length);
  return core._wl_measure_lufs(input * FLOAT_BYTES, channels.length, length, sr);
}

/** The linear true peak: the largest sample or 4× interpolated point near the loud samples. */
export function truePeak(channels: readonly Float32Array[]): number {
  const length = checkChannels(channels);
  const input = copyIn(channels, length);
  return core._wl_true_peak(input * FLOAT_BYTES, channels.length, length);
}

// WASM CONTRACT: the core's BiquadType (dsp/include/wavelorn/dsp/biquad.h) and MasterStep
// (mastering.h) numbers.
const BIQUAD_TYPES: Readonly<Record<EqType, number>> = { hp: 0, lowshelf: 1, peak: 2, highshelf: 3 };
const MASTER_STEPS = ['measure', 'tone', 'pass', 'done'] as const;
export type MasterStep = (typeof MASTER_STEPS)[number];

/** What the core's mastering measured and did (as a mastered result, without its style), and whether the mix was silent. */
export type CoreMasterResult = Omit<MasteredResult, 'style' | 'silent'> & { silent: boolean };

/** The settings block of wl_master_begin. */
function masterSettings(target: MasterTarget, style: MasterStyle): number[] {
  const eq = style.eq.flatMap(([type, hz, db = 0, q = 0.707]) => [BIQUAD_TYPES[type], hz, db, q]);
  const glue = style.comp ? [1, ...style.comp] : [0];
  return [target.lufs, target.tp, style.eq.length, ...eq, ...glue];
}

/**
 * One mastering in the core, run a step at a time so that progress can be shown between steps.
 * It works on a copy of the channels in memory of its own (not the shared buffer of the other
 * calls, which may run between its steps); `finish` writes the result back, and `dispose` must
 * be called in every case.
 */
export class MasterJob {
  #channels: number;
  readonly #count: number;
  readonly #length: number;
  #job = 0;

  constructor(channels: readonly Float32Array[], sr: number, target: MasterTarget, style: MasterStyle) {
    this.#length = checkChannels(channels);
    this.#count = channels.length;
    const settings = masterSettings(target, style);
    this.#channels = core._malloc(Math.max(1, this.#count * this.#length) * FLOAT_BYTES);
    const block = core._malloc(settings.length * DOUBLE_BYTES);
    if (!this.#channels || !block) {
      core._free(block);
      this.dispose();
      throw new RangeError(`The analysis module could not reserve memory to master ${this.#length} samples`);
    }
    core.HEAPF64.set(settings, block / DOUBLE_BYTES);
    const heap = core.HEAPF32;
    channels.forEach((channel, c) => heap.set(channel, this.#channels / FLOAT_BYTES + c * this.#length));
    this.#job = core._wl_master_begin(this.#channels, this.#count, this.#length, sr, block);
    core._free(block);
    if (!this.#job) {
      this.dispose();
      throw new RangeError('The analysis module ran out of memory starting to master');
    }
  }

  /** The step that step() runs next. */
  get next(): MasterStep {
    return MASTER_STEPS[core._wl_master_next(this.#job)]!;
  }

  /** The number of the pass that step() runs next, from 1. */
  get pass(): number {
    return core._wl_master_pass(this.#job);
  }

  step(): void {
    core._wl_master_step(this.#job);
  }

  /** Complete once `next` is 'done'. */
  result(): CoreMasterResult {
    core._wl_master_result(this.#job, results);
    const at = results / DOUBLE_BYTES;
    const [silent, before, after, tp, gain, limGr, compGr] = core.HEAPF64.subarray(at, at + 7);
    return {
      silent: silent === 1,
      before: before!,
      after: after!,
      tp: tp!,
      gain: gain!,
      limGr: limGr!,
      compGr: compGr!,
    };
  }

  /** Writes the mastered channels into `channels` (as long as those it started from). */
  finish(channels: readonly Float32Array[]): void {
    const heap = core.HEAPF32;
    const at = this.#channels / FLOAT_BYTES;
    channels.forEach((channel, c) => channel.set(heap.subarray(at + c * this.#length, at + (c + 1) * this.#length)));
  }

  /** Frees the job and its memory; the job cannot be used afterwards. */
  dispose(): void {
    if (this.#job) core._wl_master_end(this.#job);
    if (this.#channels) core._free(this.#channels);
    this.#job = 0;
    this.#channels = 0;
  }
}
