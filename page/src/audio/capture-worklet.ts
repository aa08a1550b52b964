// The capture processor: runs on the audio rendering thread, so a busy interface cannot drop
// input. It gathers the input's frames into blocks of 4096 and moves each block to the
// interface by message. Its buffers are made once per handed-over block, never per render block.

import { CAPTURE_BLOCK, CAPTURE_PROCESSOR, CAPTURE_STOP, type CaptureMessage } from './captureMessages';

// The audio worklet's global scope, which the DOM library does not describe.
declare const currentTime: number;
declare const currentFrame: number;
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
  /** The audio-clock frame of the first frame, and how many frames were taken since. */
  #firstFrame = 0;
  #taken = 0;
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
    if (this.#t0 < 0) {
      this.#t0 = currentTime;
      this.#firstFrame = currentFrame;
    }
    // Render blocks in which the input carried nothing (the stream stalled) are kept as silence,
    // so that every frame stays at its own time after the first.
    const missed = currentFrame - this.#firstFrame - this.#taken;
    if (missed > 0) this.#silence(missed);
    // A mono input is heard on both sides.
    this.#take(left, channels[1] ?? left);
    return true;
  }

  #take(left: Float32Array, right: Float32Array): void {
    this.#taken += left.length;
    if (this.#frames + left.length <= CAPTURE_BLOCK) {
      this.#left.set(left, this.#frames);
      this.#right.set(right, this.#frames);
      this.#frames += left.length;
    } else {
      this.#straddle(left, right);
    }
    if (this.#frames === CAPTURE_BLOCK) this.#send();
  }

  #silence(frames: number): void {
    this.#taken += frames;
    for (let left = frames; left > 0;) {
      const n = Math.min(left, CAPTURE_BLOCK - this.#frames);
      this.#left.fill(0, this.#frames, this.#frames + n);
      this.#right.fill(0, this.#frames, this.#frames + n);
      this.#frames += n;
      left -= n;
      if (this.#frames === CAPTURE_BLOCK) this.#send();
    }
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
