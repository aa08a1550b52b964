// The messages between the page (interface thread) and the encode worker. Channel copies and
// the finished bytes pass by ownership transfer.

import type { LameLocation } from './lameEncoder';

export interface Mp3Request {
  job: number;
  /** One or two equally long channels; ownership passes to the worker. */
  channels: Float32Array[];
  sampleRate: number;
  kbps: number;
  /** Where to load LAME from; the worker loads it once, on its first job. */
  lame: LameLocation;
}

export type Mp3Answer =
  /** The fraction done, 0 … 1, before the file. */
  | { job: number; progress: number }
  /** The finished file; ownership passes back. */
  | { job: number; bytes: Uint8Array<ArrayBuffer> };
