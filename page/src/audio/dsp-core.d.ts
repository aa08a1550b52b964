// The DSP core compiled to WebAssembly (built from dsp/ by the build).
// WASM CONTRACT: mirrors dsp/wasm/exports.cpp. Pointers are byte offsets into the heap;
// channels are planar, channel c starting at channels + c × length floats.
declare module 'wavelorn-dsp-core' {
  export interface DspCore {
    HEAPF32: Float32Array;
    HEAPF64: Float64Array;
    HEAP32: Int32Array;
    _malloc(bytes: number): number;
    _free(pointer: number): void;
    _wl_mix_mono(channels: number, count: number, length: number, out: number): void;
    /** Writes bpm, firstBeat at out; 0 when there is no estimate. */
    _wl_analyze_tempo(channels: number, count: number, length: number, sr: number, out: number): number;
    /** Writes pc, mode (0 major, 1 minor) as int32 at out; 0 when there is no estimate. */
    _wl_detect_key(channels: number, count: number, length: number, sr: number, out: number): number;
    /** A block to free: [first, count, times…] as float64; 0 when out of memory. */
    _wl_follow_beats(
      channels: number,
      count: number,
      length: number,
      sr: number,
      t0: number,
      period: number,
      maxDrift: number,
    ): number;
    _wl_wsola_output_length(length: number, rate: number, sr: number): number;
    _wl_wsola_stretch(channels: number, count: number, length: number, rate: number, sr: number, out: number): void;
  }
  export default function createDspCore(): Promise<DspCore>;
}
