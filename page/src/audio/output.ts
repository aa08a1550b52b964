// The editor page's one audio output: its context and the fixed gain stage everything plays into
// (the master chain, previews, clicks), made on first use so that a page that never plays opens
// no audio device.

interface AudioOutput {
  readonly ctx: AudioContext;
  readonly master: GainNode;
}

let output: AudioOutput | null = null;

function open(): AudioOutput {
  const ctx = new AudioContext({ latencyHint: 'interactive' });
  const master = ctx.createGain();
  master.connect(ctx.destination);
  return { ctx, master };
}

export function audio(): AudioContext {
  return (output ??= open()).ctx;
}

/** The fixed gain stage in front of the device: the master chain, previews and clicks feed it. */
export function audioMaster(): GainNode {
  return (output ??= open()).master;
}
