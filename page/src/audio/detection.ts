// Tempo and key detection of decoded songs. The measurements run on a worker thread of their own
// (one song at a time), so the page stays responsive while a library is analysed; when no worker
// can run them they run here, with the same results: both paths measure the same mono mix.

import type { AnalysisAnswer, AnalysisRequest, Detection, DetectionWants } from './analysisMessages';
import { channelsOf, type DecodedAudio } from './decodedAudio';
import { JobWorker, WorkerLost } from './jobWorker';

// An idle worker is ended, which returns its WebAssembly memory (it grows to fit the longest
// song measured and never shrinks); the next song starts a new one.
const IDLE_MS = 10_000;

/**
 * The channels averaged sample by sample, summed in double precision and rounded once, exactly as
 * the analysis module mixes them: measuring this one channel gives the same result as measuring
 * the channels. Always a new array, so it can be handed over. A deliberate twin of the analysis
 * module's `mixMono`: calling that would load the WebAssembly module on the interface thread and copy
 * every channel into its heap; the tests hold the two bit-identical.
 */
export function monoMix(channels: readonly Float32Array[]): Float32Array {
  const length = channels[0]?.length ?? 0;
  if (channels.length === 1) return channels[0]!.slice();
  const mono = new Float32Array(length);
  if (channels.length === 2) {
    // The common case, without the per-sample loop over channels: (0 + l + r) × 0.5 is l + r halved.
    const [left, right] = channels as [Float32Array, Float32Array];
    for (let i = 0; i < length; i++) mono[i] = (left[i]! + right[i]!) * 0.5;
    return mono;
  }
  const sums = new Float64Array(length);
  for (const channel of channels) for (let i = 0; i < length; i++) sums[i]! += channel[i]!;
  const scale = 1 / channels.length;
  for (let i = 0; i < length; i++) mono[i] = sums[i]! * scale;
  return mono;
}

const analysisWorker = new JobWorker<AnalysisRequest, AnalysisAnswer>(
  new URL('./analysis-worker.js', import.meta.url),
  'analysis',
  IDLE_MS,
);

/** Measures on the worker; null when no worker can run. Rejects with WorkerLost when it fails. */
async function measureOnWorker(
  mono: Float32Array,
  sampleRate: number,
  wants: DetectionWants,
): Promise<Detection | null> {
  const answering = analysisWorker.run({ mono, sampleRate, ...wants }, [mono.buffer]);
  if (!answering) return null;
  const answer = await answering;
  if ('failure' in answer) throw new Error(answer.failure);
  const { job: _, ...detection } = answer;
  return detection;
}

async function onThisThread(mono: Float32Array, sampleRate: number, wants: DetectionWants): Promise<Detection> {
  const { analyzeTempo, detectKey } = await import('./dsp');
  const detection: Detection = {};
  if (wants.tempo) detection.tempo = analyzeTempo([mono], sampleRate);
  if (wants.key) detection.key = detectKey([mono], sampleRate);
  return detection;
}

/** Measures what is asked for. Fails only when a measurement itself fails. */
export async function detect(audio: DecodedAudio, wants: DetectionWants): Promise<Detection> {
  if (!wants.tempo && !wants.key) return {};
  const channels = channelsOf(audio);
  const mono = monoMix(channels);
  try {
    const measured = await measureOnWorker(mono, audio.sampleRate, wants);
    if (!measured) return onThisThread(mono, audio.sampleRate, wants);
    return measured;
  } catch (error) {
    if (!(error instanceof WorkerLost)) throw error;
  }
  // The mix handed to the lost worker went with it: mixed again.
  return onThisThread(monoMix(channels), audio.sampleRate, wants);
}
