// The DSP core compiled to WebAssembly (built from dsp/ by the build).
// WASM CONTRACT: mirrors dsp/wasm/exports.cpp.
declare module 'wavelorn-dsp-core' {
  export interface DspCore {
    HEAPF32: Float32Array;
    _malloc(bytes: number): number;
    _free(pointer: number): void;
    _wl_mix_mono(channels: number, count: number, length: number, out: number): void;
  }
  export default function createDspCore(): Promise<DspCore>;
}
