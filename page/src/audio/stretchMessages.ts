// The messages between the stretch queue (interface thread) and the stretch worker. Channel
// data passes by ownership transfer: the sender's arrays are detached once posted.

export interface StretchRequest {
  job: number;
  /** The slice to stretch, equally long channels; ownership passes to the worker. */
  channels: Float32Array[];
  /** Source seconds per second of output. */
  rate: number;
  sampleRate: number;
}

export interface StretchAnswer {
  job: number;
  /** The stretched channels; ownership passes back. */
  channels: Float32Array[];
}

/** The buffers to transfer with a message carrying `channels`, each once. */
export function transferList(channels: readonly Float32Array[]): ArrayBuffer[] {
  return [...new Set(channels.map((c) => c.buffer as ArrayBuffer))];
}
