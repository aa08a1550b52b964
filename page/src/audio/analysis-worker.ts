// The analysis worker: measures tempo and key of one song at a time, so that analysing a library
// of hundreds of songs never holds up the interface. It loads the page's own analysis entry
// (dsp.js). A module that cannot load surfaces as the worker's error event, and the page then
// measures on its own thread; a measurement that fails is answered as a failure of that job.

import type { AnalysisAnswer, AnalysisRequest, Detection } from './analysisMessages';

// Imported on demand, so the message handler is in place before the WebAssembly module has
// started: a job posted right after the worker is created is not missed.
const dsp = import('./dsp');

async function measure({ job, mono, sampleRate, tempo, key }: AnalysisRequest): Promise<void> {
  const { analyzeTempo, detectKey } = await dsp;
  let answer: AnalysisAnswer;
  try {
    const measured: Detection = {};
    if (tempo) measured.tempo = analyzeTempo([mono], sampleRate);
    if (key) measured.key = detectKey([mono], sampleRate);
    answer = { job, ...measured };
  } catch (error) {
    answer = { job, failure: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
}

self.onmessage = (event: MessageEvent<AnalysisRequest>) => {
  measure(event.data).catch(reportError);
};
