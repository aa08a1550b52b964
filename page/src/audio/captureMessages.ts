// What the capture processor on the audio thread and the recording on the interface thread say to
// each other.

/** The processor's name in the audio worklet. */
export const CAPTURE_PROCESSOR = 'kalvoren-capture';

/** Frames gathered on the audio thread before they are handed over: about 85 ms at 48 kHz. */
export const CAPTURE_BLOCK = 4096;

/**
 * Captured frames, moved (not copied) to the interface side. `t0` is the audio-clock time of the
 * first frame the capture ever received.
 */
export interface CaptureBlock {
  readonly L: Float32Array<ArrayBuffer>;
  readonly R: Float32Array<ArrayBuffer>;
  readonly t0: number;
}

export type CaptureMessage = CaptureBlock | { readonly done: true };

/** The interface asks the processor to hand over what it holds and end. */
export const CAPTURE_STOP = 'stop';
