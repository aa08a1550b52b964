// Capturing an input on the audio clock: the capture processor on the audio thread where the
// platform runs audio worklets, else a capture node on the interface thread with blocks of the
// same size. Either hands over whole stereo blocks with the audio-clock time of the first frame.

import {
  CAPTURE_BLOCK,
  CAPTURE_PROCESSOR,
  CAPTURE_STOP,
  type CaptureBlock,
  type CaptureMessage,
} from './captureMessages';

/** Stopping waits this long at most for the processor's last block: audio may have stopped already. */
const STOP_WAIT_MS = 500;

export interface Capture {
  /** Hands over what is still held and disconnects; resolves when the last block arrived (or after 500 ms). */
  stop(): Promise<void>;
  /** Whether the capture runs on the audio thread. */
  readonly onAudioThread: boolean;
}

/** The processor's module, loaded once per audio context; null where it cannot run. */
const loaded = new WeakMap<BaseAudioContext, Promise<boolean>>();

function loadProcessor(ctx: AudioContext): Promise<boolean> {
  let done = loaded.get(ctx);
  if (!done) {
    done =
      typeof AudioWorkletNode === 'undefined' || !ctx.audioWorklet
        ? Promise.resolve(false)
        : ctx.audioWorklet.addModule(new URL('./capture-worklet.js', import.meta.url)).then(
            () => true,
            () => false,
          );
    loaded.set(ctx, done);
  }
  return done;
}

/**
 * Starts capturing `input`. The capture's output is silent, and joined to the output through a
 * gain of 0 only so that the graph keeps pulling it.
 */
export async function startCapture(
  ctx: AudioContext,
  input: AudioNode,
  onBlock: (block: CaptureBlock) => void,
): Promise<Capture> {
  const silent = ctx.createGain();
  silent.gain.value = 0;
  silent.connect(ctx.destination);
  const capture = (await loadProcessor(ctx))
    ? workletCapture(ctx, input, silent, onBlock)
    : mainThreadCapture(ctx, input, silent, onBlock);
  return capture;
}

function workletCapture(
  ctx: AudioContext,
  input: AudioNode,
  silent: GainNode,
  onBlock: (block: CaptureBlock) => void,
): Capture {
  const node = new AudioWorkletNode(ctx, CAPTURE_PROCESSOR, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    channelCount: 2,
    channelCountMode: 'explicit',
  });
  let finished: () => void = () => undefined;
  const done = new Promise<void>((resolve) => (finished = resolve));
  node.port.onmessage = (event: MessageEvent<CaptureMessage>) => {
    if ('done' in event.data) finished();
    else onBlock(event.data);
  };
  input.connect(node);
  node.connect(silent);
  return {
    onAudioThread: true,
    stop: async () => {
      node.port.postMessage(CAPTURE_STOP);
      await Promise.race([done, new Promise((resolve) => setTimeout(resolve, STOP_WAIT_MS))]);
      node.port.onmessage = null;
      input.disconnect(node);
      node.disconnect();
      silent.disconnect();
    },
  };
}

/** Where audio worklets cannot run: a capture node on the interface thread; its blocks are copied. */
function mainThreadCapture(
  ctx: AudioContext,
  input: AudioNode,
  silent: GainNode,
  onBlock: (block: CaptureBlock) => void,
): Capture {
  const node = ctx.createScriptProcessor(CAPTURE_BLOCK, 2, 1);
  let t0 = -1;
  node.onaudioprocess = (event) => {
    const buf = event.inputBuffer;
    // The block's first frame was captured one block before it is handed over.
    if (t0 < 0) t0 = event.playbackTime - buf.length / buf.sampleRate;
    const L = buf.getChannelData(0).slice();
    const R = (buf.numberOfChannels > 1 ? buf.getChannelData(1) : buf.getChannelData(0)).slice();
    onBlock({ L, R, t0 });
  };
  input.connect(node);
  node.connect(silent);
  return {
    onAudioThread: false,
    stop: () => {
      node.onaudioprocess = null;
      input.disconnect(node);
      node.disconnect();
      silent.disconnect();
      return Promise.resolve();
    },
  };
}
