// The stretch worker: runs one wsolaStretch at a time for the stretch queue. It loads the
// page's own analysis entry (dsp.js) rather than a copy of it. A failure surfaces as the
// worker's error event; the queue then runs its jobs on the interface thread.

import { type StretchAnswer, type StretchRequest, transferList } from './stretchMessages';

// Imported on demand, so the message handler is in place before the WebAssembly module has
// started: a job posted right after the worker is created is not missed.
const dsp = import('./dsp');

async function stretch({ job, channels, rate, sampleRate }: StretchRequest): Promise<void> {
  const { wsolaStretch } = await dsp;
  const stretched = wsolaStretch(channels, rate, sampleRate);
  const answer: StretchAnswer = { job, channels: stretched };
  self.postMessage(answer, { transfer: transferList(stretched) });
}

self.onmessage = (event: MessageEvent<StretchRequest>) => {
  // A rejected promise would stay inside the worker; reported, it reaches the page as the
  // worker's error event.
  stretch(event.data).catch(reportError);
};
