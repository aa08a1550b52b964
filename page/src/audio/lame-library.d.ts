// LAME's encoder library (libmp3lame) compiled to WebAssembly: built from lame/ by the build,
// served as the page's lame entry and shipped beside the program as lame.js.
// WASM CONTRACT: mirrors the exports listed in lame/CMakeLists.txt, with the signatures of LAME's
// lame.h. Pointers are byte offsets into the heap; `gf` is an encoder from `_lame_init`.
declare module 'wavelorn-lame' {
  export interface LameLibrary {
    HEAPU8: Uint8Array;
    HEAP16: Int16Array;
    _malloc(bytes: number): number;
    _free(pointer: number): void;
    /** A new encoder with LAME's defaults; 0 when out of memory. */
    _lame_init(): number;
    _lame_set_num_channels(gf: number, channels: number): number;
    _lame_set_in_samplerate(gf: number, hz: number): number;
    _lame_set_out_samplerate(gf: number, hz: number): number;
    _lame_set_brate(gf: number, kbps: number): number;
    /** 0 (vbr_off) for a constant bit rate. */
    _lame_set_VBR(gf: number, mode: number): number;
    /** 0 STEREO, 1 JOINT_STEREO, 3 MONO. */
    _lame_set_mode(gf: number, mode: number): number;
    _lame_set_quality(gf: number, quality: number): number;
    _lame_set_bWriteVbrTag(gf: number, write: number): number;
    _lame_set_disable_reservoir(gf: number, disable: number): number;
    _lame_set_write_id3tag_automatic(gf: number, write: number): void;
    /** Negative when the settings cannot be used. */
    _lame_init_params(gf: number): number;
    /** Bytes written to out, or a negative error code. Inputs are 16-bit samples, one array per side. */
    _lame_encode_buffer(gf: number, left: number, right: number, frames: number, out: number, outBytes: number): number;
    _lame_encode_flush(gf: number, out: number, outBytes: number): number;
    _lame_close(gf: number): number;
  }
  export default function createLame(): Promise<LameLibrary>;
}
