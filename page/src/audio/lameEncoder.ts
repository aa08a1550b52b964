// One LAME encoder with the export's settings, over the WebAssembly build of libmp3lame: 16-bit
// samples in, MP3 bytes out. The library is loaded from a location decided by the page (a build
// shipped beside the program, or the built-in one).

import type { LameLibrary } from 'wavelorn-lame';

export type { LameLibrary };

/** Where LAME is loaded from: a module address, and how to name it in messages. */
export interface LameLocation {
  readonly url: string;
  readonly name: string;
}

// lame.h's values.
const MODE_STEREO = 0;
const VBR_OFF = 0;
// LAME's own choice between speed and quality (0 best … 9 fastest); 3 is its recommended setting
// for good quality at a speed fit for whole mixes.
const QUALITY = 3;

export async function loadLame({ url, name }: LameLocation): Promise<LameLibrary> {
  let createLame: unknown;
  try {
    ({ default: createLame } = await import(/* @vite-ignore */ url));
  } catch (error) {
    throw new Error(`${name} could not be loaded: ${String(error)}`);
  }
  if (typeof createLame !== 'function') throw new Error(`${name} is not a LAME library`);
  return (await createLame()) as LameLibrary;
}

/**
 * A LAME encoder for 2 channels at a constant bit rate: plain stereo (each side coded on its own,
 * not joint), quality 3, no VBR/Info tag, no bit reservoir (every frame carries its own data), no
 * ID3 tag. The output rate is the input rate. Takes up to `maxFrames` frames per call. Close it
 * to return its memory.
 */
export class LameEncoder {
  readonly #lame: LameLibrary;
  readonly #gf: number;
  readonly #maxFrames: number;
  readonly #left: number;
  readonly #right: number;
  readonly #out: number;
  readonly #outBytes: number;

  constructor(lame: LameLibrary, sampleRate: number, kbps: number, maxFrames: number) {
    this.#lame = lame;
    this.#maxFrames = maxFrames;
    const gf = lame._lame_init();
    if (!gf) throw new Error('LAME could not start an encoder');
    lame._lame_set_num_channels(gf, 2);
    lame._lame_set_in_samplerate(gf, sampleRate);
    lame._lame_set_out_samplerate(gf, sampleRate);
    lame._lame_set_VBR(gf, VBR_OFF);
    lame._lame_set_brate(gf, kbps);
    lame._lame_set_mode(gf, MODE_STEREO);
    lame._lame_set_quality(gf, QUALITY);
    lame._lame_set_bWriteVbrTag(gf, 0);
    lame._lame_set_disable_reservoir(gf, 1);
    lame._lame_set_write_id3tag_automatic(gf, 0);
    if (lame._lame_init_params(gf) < 0) {
      lame._lame_close(gf);
      throw new Error(`LAME cannot encode ${sampleRate} Hz at ${kbps} kbps`);
    }
    this.#gf = gf;
    // lame.h: the worst case for n frames is 1.25 n + 7200 bytes.
    this.#outBytes = Math.ceil(1.25 * maxFrames) + 7200;
    this.#left = lame._malloc(2 * maxFrames);
    this.#right = lame._malloc(2 * maxFrames);
    this.#out = lame._malloc(this.#outBytes);
    if (!this.#left || !this.#right || !this.#out) {
      this.close();
      throw new Error('LAME ran out of memory');
    }
  }

  /** The MP3 bytes for the next frames of both sides (often none: LAME holds back a frame or two). */
  encode(left: Int16Array, right: Int16Array): Uint8Array {
    const frames = left.length;
    if (frames > this.#maxFrames || right.length !== frames) {
      throw new RangeError(
        `LAME takes up to ${this.#maxFrames} frames per side at once, not ${frames} and ${right.length}`,
      );
    }
    // The heap views change when memory grows: read them at each call.
    const heap16 = this.#lame.HEAP16;
    heap16.set(left, this.#left / 2);
    heap16.set(right, this.#right / 2);
    return this.#taken(
      this.#lame._lame_encode_buffer(this.#gf, this.#left, this.#right, frames, this.#out, this.#outBytes),
    );
  }

  /** The last frames, padded to a whole frame. */
  flush(): Uint8Array {
    return this.#taken(this.#lame._lame_encode_flush(this.#gf, this.#out, this.#outBytes));
  }

  close(): void {
    if (this.#gf) this.#lame._lame_close(this.#gf);
    for (const pointer of [this.#left, this.#right, this.#out]) if (pointer) this.#lame._free(pointer);
  }

  #taken(written: number): Uint8Array {
    if (written < 0) throw new Error(`LAME failed to encode (error ${written})`);
    return this.#lame.HEAPU8.slice(this.#out, this.#out + written);
  }
}
