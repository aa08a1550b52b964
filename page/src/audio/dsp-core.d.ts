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
    /** LUFS; -Infinity for silence. */
    _wl_measure_lufs(channels: number, count: number, length: number, sr: number): number;
    /** Linear. */
    _wl_true_peak(channels: number, count: number, length: number): number;
    /**
     * A mastering job over the channels in place, from the settings block (float64): target LUFS,
     * peak limit dBTP, the EQ move count, (type code, Hz, dB, Q) per move, then 0 for no glue or
     * 1 and (dB above the loudness, ratio, attack s, release s). 0 when out of memory.
     */
    _wl_master_begin(channels: number, count: number, length: number, sr: number, settings: number): number;
    /** The next step: 0 measure, 1 tone, 2 pass, 3 done. */
    _wl_master_next(job: number): number;
    /** The number of the next pass, from 1. */
    _wl_master_pass(job: number): number;
    _wl_master_step(job: number): void;
    /** Writes silent (0/1), before, after, true peak dBTP, gain, limiter and glue reductions (float64). */
    _wl_master_result(job: number, out: number): void;
    _wl_master_end(job: number): void;
  }
  export default function createDspCore(): Promise<DspCore>;
}
