// The capture processor's cost on the audio thread, per render block of 128 stereo frames (the
// budget at 48 kHz is 2.67 ms a block): the processor runs here under Node with the audio
// worklet's globals stood in, so only its own work is timed. A handed-over block every 32 render
// blocks is included in the mean, as on the audio thread.

import { bench, describe } from 'vitest';
interface Processor {
  process(inputs: Float32Array[][]): boolean;
  port: { onmessage: ((event: { data: unknown }) => void) | null };
}

const registered: Array<new () => Processor> = [];
const scope = globalThis as unknown as { currentFrame: number };
Object.assign(globalThis, {
  currentTime: 0,
  currentFrame: 0,
  AudioWorkletProcessor: class {
    port = { onmessage: null, postMessage: () => undefined };
  },
  registerProcessor: (_: string, processor: new () => Processor) => registered.push(processor),
});
await import('./capture-worklet');
const Capture = registered[0]!;

const stereo = [[new Float32Array(128).fill(0.25), new Float32Array(128).fill(-0.25)]];
const mono = [[new Float32Array(128).fill(0.25)]];

describe('capture processor, one render block', () => {
  const capture = new Capture();
  // The audio clock moves on a render block per call, so no block counts as a stall.
  bench('stereo input', () => {
    scope.currentFrame += 128;
    capture.process(stereo);
  });
  const monoCapture = new Capture();
  bench('mono input', () => {
    scope.currentFrame += 128;
    monoCapture.process(mono);
  });
  bench('no input (nothing connected)', () => {
    capture.process([[]]);
  });
});
