// The capture processor: runs on the audio rendering thread, so a busy interface cannot drop
// input. It gathers the input's frames into blocks of 4096 and moves each block to the
// interface by message. Its buffers are made once per handed-over block, never per render block.

import { CAPTURE_BLOCK, CAPTURE_PROCESSOR, CAPTURE_STOP, type CaptureMessage } from './captureMessages';

// The audio worklet's global scope, which the DOM library does not describe.
declare const currentTime: number;
declare function registerProcessor(name: string, processor: new () => WorkletProcessor): void;
declare class WorkletProcessor {
  readonly port: MessagePort;
}
declare const AudioWorkletProcessor: typeof WorkletProcessor;

class KalvorenCapture extends AudioWorkletProcessor {
  #left = new Float32Array(CAPTURE_BLOCK);
  #right = new Float32Array(CAPTURE_BLOCK);
  #frames = 0;
  /** When the first frame arrived; -1 until it has. */
  #t0 = -1;
  #ended = false;

  constructor() {
    super();
    this.port.onmessage = (event: MessageEvent<unknown>) => {
      if (event.data !== CAPTURE_STOP) return;
      this.#send();
      this.#post({ done: true });
      this.#ended = true;
    };
  }

  #post(message: CaptureMessage, transfer: Transferable[] = []): void {
    this.port.postMessage(message, transfer);
  }

  /** Hands over what has gathered and starts new buffers. */
  #send(): void {
    if (this.#frames === 0) return;
    const L = this.#left.subarray(0, this.#frames);
    const R = this.#right.subarray(0, this.#frames);
    this.#post({ L, R, t0: this.#t0 }, [L.buffer, R.buffer]);
    this.#left = new Float32Array(CAPTURE_BLOCK);
    this.#right = new Float32Array(CAPTURE_BLOCK);
    this.#frames = 0;
  }

  process(inputs: Float32Array[][]): boolean {
    if (this.#ended) return false;
    const channels = inputs[0];
    const left = channels?.[0];
    if (!channels || !left) return true;
    if (this.#t0 < 0) this.#t0 = currentTime;
    // A mono input is heard on both sides.
    const right = channels[1] ?? left;
    if (this.#frames + left.length <= CAPTURE_BLOCK) {
      this.#left.set(left, this.#frames);
      this.#right.set(right, this.#frames);
      this.#frames += left.length;
    } else {
      this.#straddle(left, right);
    }
    if (this.#frames === CAPTURE_BLOCK) this.#send();
    return true;
  }

  /**
   * A render block that does not fit the handed-over block whole. Render blocks of 128 frames fill
   * it exactly, so this (and its views) happens only with render sizes that do not divide 4096.
   */
  #straddle(left: Float32Array, right: Float32Array): void {
    for (let from = 0; from < left.length;) {
      const n = Math.min(left.length - from, CAPTURE_BLOCK - this.#frames);
      this.#left.set(left.subarray(from, from + n), this.#frames);
      this.#right.set(right.subarray(from, from + n), this.#frames);
      this.#frames += n;
      from += n;
      if (this.#frames === CAPTURE_BLOCK && from < left.length) this.#send();
    }
  }
}

registerProcessor(CAPTURE_PROCESSOR, KalvorenCapture);
