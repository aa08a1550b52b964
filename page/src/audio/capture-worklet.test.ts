import { expect, it } from 'vitest';

import { CAPTURE_STOP, type CaptureMessage } from './captureMessages';

interface Processor {
  process(inputs: Float32Array[][]): boolean;
  port: { onmessage: ((event: { data: unknown }) => void) | null; sent: CaptureMessage[] };
}

// The audio worklet's globals, stood in.
const registered: Array<new () => Processor> = [];
const scope = globalThis as unknown as { currentTime: number; currentFrame: number };
scope.currentTime = 0;
scope.currentFrame = 0;
Object.assign(globalThis, {
  AudioWorkletProcessor: class {
    port = {
      onmessage: null,
      sent: [] as CaptureMessage[],
      postMessage: (m: CaptureMessage) => this.port.sent.push(m),
    };
  },
  registerProcessor: (_: string, processor: new () => Processor) => registered.push(processor),
});
await import('./capture-worklet');

/** Feeds `blocks` render blocks of `size` frames counting up from 0 (right = −left), then stops. */
function capture(size: number, blocks: number, channels: 1 | 2) {
  const processor = new registered[0]!();
  let n = 0;
  scope.currentTime = 12.5;
  scope.currentFrame = 600000;
  processor.process([[]]); // nothing connected yet: no time taken
  for (let b = 0; b < blocks; b++) {
    const left = Float32Array.from({ length: size }, () => n++);
    const input = channels === 2 ? [left, left.map((v) => -v)] : [left];
    processor.process([input]);
    scope.currentTime += size / 48000;
    scope.currentFrame += size;
  }
  processor.port.onmessage!({ data: CAPTURE_STOP });
  return { sent: processor.port.sent, frames: n, ended: !processor.process([[new Float32Array(size)]]) };
}

it('keeps render blocks in which the input stalled as silence, so later frames stay at their time', () => {
  const processor = new registered[0]!();
  scope.currentFrame = 1000;
  const block = (v: number) => [[new Float32Array(128).fill(v), new Float32Array(128).fill(v)]];
  processor.process(block(1));
  scope.currentFrame += 128;
  processor.process([[]]);
  scope.currentFrame += 128;
  processor.process(block(2));
  processor.port.onmessage!({ data: CAPTURE_STOP });
  const [first] = processor.port.sent as Array<{ L: Float32Array }>;
  expect([first!.L.length, first!.L[127], first!.L[128], first!.L[255], first!.L[256]]).toEqual([384, 1, 0, 0, 2]);
});

it.each([
  ['128-frame render blocks, stereo', 128, 70, 2],
  ['a mono input, heard on both sides', 128, 40, 1],
  ['render blocks that straddle the handed-over ones', 1000, 13, 2],
])('hands over %s in order, whole blocks of 4096, the rest on stop', (_, size, blocks, channels) => {
  const { sent, frames, ended } = capture(size, blocks, channels as 1 | 2);
  expect(sent.at(-1)).toEqual({ done: true });
  const data = sent.slice(0, -1) as Array<{ L: Float32Array; R: Float32Array; t0: number }>;
  expect(data.slice(0, -1).every((m) => m.L.length === 4096)).toBe(true);
  expect(data.every((m) => m.t0 === 12.5)).toBe(true);
  const left = data.flatMap((m) => [...m.L]);
  const right = data.flatMap((m) => [...m.R]);
  expect(left).toEqual(Array.from({ length: frames }, (_, i) => i));
  expect(right).toEqual(channels === 2 ? left.map((v) => -v) : left);
  expect(ended).toBe(true);
});
