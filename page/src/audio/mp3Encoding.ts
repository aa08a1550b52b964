// MP3 encoding off the interface thread: `encodeMp3Async` hands the job to one long-lived encode
// worker, started on first use and kept; when the worker fails it is dropped (the next encode
// starts a new one) and this encode runs here instead.

import type { Mp3Answer, Mp3Request } from './encodeMessages';
import { JobWorker, WorkerLost } from './jobWorker';
import { lameLocation } from './lameLocation';

// Lets the progress text of the export appear before the interface thread is busy encoding.
const FALLBACK_PAUSE_MS = 30;

const encodeWorker = new JobWorker<Mp3Request, Mp3Answer>(
  new URL('./encode-worker.js', import.meta.url),
  'encode',
  null,
  {
    restartAfterFailure: true,
  },
);

/**
 * The MP3 of `chs` (channel 0 left, channel 1 right; a mono list on both sides) at `sr` Hz and
 * `kbps` kbit/s, constant bit rate. `onProgress` hears fractions 0 … 1 now and then. The channels
 * are copied for the worker and stay as they are.
 */
export async function encodeMp3Async(
  chs: readonly Float32Array[],
  sr: number,
  kbps: number,
  onProgress: (fraction: number) => void = () => {},
): Promise<Uint8Array<ArrayBuffer>> {
  const lame = await lameLocation();
  const copies = chs.slice(0, 2).map((c) => c.slice());
  const onWorker = encodeWorker.run(
    { channels: copies, sampleRate: sr, kbps, lame },
    copies.map((c) => c.buffer),
    (answer) => 'progress' in answer && onProgress(answer.progress),
  );
  if (onWorker) {
    try {
      const answer = await onWorker;
      if ('bytes' in answer) return answer.bytes;
      throw new Error('The encode worker answered without the file');
    } catch (error) {
      if (!(error instanceof WorkerLost)) throw error;
    }
  }
  await new Promise((resolve) => setTimeout(resolve, FALLBACK_PAUSE_MS));
  const { encodeMp3, loadLame } = await import('./mp3');
  return encodeMp3(chs, sr, kbps, await loadLame(lame), onProgress);
}
