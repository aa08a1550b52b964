// The analysis module: the DSP core's WebAssembly build behind plain functions on channel
// arrays. One instance per thread; its heap buffers are reused from call to call.

import createDspCore, { type DspCore } from 'wavelorn-dsp-core';

const core: DspCore = await createDspCore();

const FLOAT_BYTES = 4;

// One growing allocation for the inputs and outputs of a call.
let arena = 0;
let arenaFloats = 0;

/** A float offset into the heap with room for `floats` values. */
function reserve(floats: number): number {
  if (floats > arenaFloats) {
    if (arena) core._free(arena);
    arenaFloats = Math.max(floats, Math.ceil(arenaFloats * 1.5));
    arena = core._malloc(arenaFloats * FLOAT_BYTES);
    if (!arena) throw new RangeError(`The analysis module could not reserve ${arenaFloats * FLOAT_BYTES} bytes`);
  }
  return arena / FLOAT_BYTES;
}

function checkChannels(channels: readonly Float32Array[]): number {
  const length = channels[0]?.length ?? 0;
  const uneven = channels.find((c) => c.length !== length);
  if (uneven) throw new RangeError(`Channels differ in length: ${length} and ${uneven.length}`);
  return length;
}

/** The average of all channels, sample by sample. */
export function mixMono(channels: readonly Float32Array[]): Float32Array {
  const length = checkChannels(channels);
  if (channels.length === 0 || length === 0) return new Float32Array(0);
  const input = reserve(length * (channels.length + 1));
  const output = input + length * channels.length;
  // The heap view changes when memory grows: read it after reserving.
  const heap = core.HEAPF32;
  channels.forEach((channel, c) => heap.set(channel, input + c * length));
  core._wl_mix_mono(input * FLOAT_BYTES, channels.length, length, output * FLOAT_BYTES);
  return core.HEAPF32.slice(output, output + length);
}
