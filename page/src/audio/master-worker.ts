// The mastering worker: masters or measures one mix at a time, so that the passes over a long
// mix never hold up the interface. It loads the page's own analysis entry (dsp.js). A module
// that cannot load surfaces as the worker's error event, and the page then masters on its own
// thread; a job that fails is answered as a failure of that job.

import type { MasterAnswer, MasterRequest } from './masterMessages';
import { measureLoudness, runMastering } from './masterSteps';
import { transferList } from './stretchMessages';

// Imported on demand, so the message handler is in place before the WebAssembly module has
// started: a job posted right after the worker is created is not missed.
const dsp = import('./dsp');

const answer = (message: MasterAnswer, transfer: Transferable[] = []) => self.postMessage(message, { transfer });

async function run(request: MasterRequest): Promise<void> {
  const module = await dsp;
  const { job, channels, sampleRate, master } = request;
  try {
    if (!master) {
      answer({ job, measured: measureLoudness(module, channels, sampleRate) });
      return;
    }
    // No pause between steps: the progress messages reach the page while the work goes on.
    const mastered = await runMastering(
      module,
      channels,
      sampleRate,
      master.target,
      master.style,
      (progress) => answer({ job, progress }),
      () => undefined,
    );
    answer({ job, mastered, channels }, transferList(channels));
  } catch (error) {
    answer({ job, failure: error instanceof Error ? error.message : String(error) });
  }
}

self.onmessage = (event: MessageEvent<MasterRequest>) => {
  run(event.data).catch(reportError);
};
