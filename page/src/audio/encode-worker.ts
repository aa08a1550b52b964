// The encode worker: runs MP3 encodes one at a time for the page, with the page's own MP3 entry
// (mp3.js) and LAME loaded once from the location of the first job. A failure surfaces as the
// worker's error event; the page then discards the worker and encodes on the interface thread.

import type { Mp3Answer, Mp3Request } from './encodeMessages';
import type { LameLibrary } from './mp3';

// Imported on demand, so the message handler is in place before the module has loaded: a job
// posted right after the worker is created is not missed.
const mp3 = import('./mp3');
let lame: Promise<LameLibrary> | null = null;

function answer(message: Mp3Answer, transfer: Transferable[] = []): void {
  self.postMessage(message, { transfer });
}

async function encode({ job, channels, sampleRate, kbps, lame: location }: Mp3Request): Promise<void> {
  const { encodeMp3, loadLame } = await mp3;
  lame ??= loadLame(location);
  const bytes = encodeMp3(channels, sampleRate, kbps, await lame, (progress) => answer({ job, progress }));
  answer({ job, bytes }, [bytes.buffer]);
}

self.onmessage = (event: MessageEvent<Mp3Request>) => {
  // A rejected promise would stay inside the worker; reported, it reaches the page as the
  // worker's error event.
  encode(event.data).catch(reportError);
};
