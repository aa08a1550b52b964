// Tempo and key detection of decoded songs. The measurements run on a worker thread of their own
// (one song at a time), so the page stays responsive while a library is analysed; when no worker
// can run them they run here, with the same results: both paths measure the same mono mix.

import type { AnalysisAnswer, AnalysisRequest, Detection, DetectionWants } from './analysisMessages';
import { channelsOf, type DecodedAudio } from './decodedAudio';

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

interface PendingJob {
  resolve(answer: Detection): void;
  reject(error: Error): void;
}

/** The worker went away before answering: the job is measured here instead. */
class WorkerLost extends Error {}

/** The analysis worker, started on first use; it answers one job at a time, in order. */
class AnalysisWorker {
  #worker: Worker | null = null;
  #failed = false;
  #idleTimer: ReturnType<typeof setTimeout> | undefined;
  #nextJob = 1;
  readonly #pending = new Map<number, PendingJob>();

  /** Measures on the worker; null when no worker can run. Rejects with WorkerLost when it fails. */
  measure(mono: Float32Array, sampleRate: number, wants: DetectionWants): Promise<Detection> | null {
    const worker = this.#started();
    if (!worker) return null;
    clearTimeout(this.#idleTimer);
    const job = this.#nextJob++;
    const request: AnalysisRequest = { job, mono, sampleRate, ...wants };
    return new Promise((resolve, reject) => {
      this.#pending.set(job, { resolve, reject });
      worker.postMessage(request, [mono.buffer]);
    });
  }

  #started(): Worker | null {
    if (this.#worker || this.#failed) return this.#worker;
    if (typeof Worker === 'undefined') {
      this.#failed = true;
      return null;
    }
    try {
      this.#worker = new Worker(new URL('./analysis-worker.js', import.meta.url), { type: 'module', name: 'analysis' });
    } catch (error) {
      this.#lose(String(error));
      return null;
    }
    this.#worker.onmessage = (event: MessageEvent<AnalysisAnswer>) => this.#answered(event.data);
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.#lose(event.message || 'it could not start');
    };
    return this.#worker;
  }

  #answered(answer: AnalysisAnswer): void {
    const pending = this.#pending.get(answer.job);
    if (!pending) return;
    this.#pending.delete(answer.job);
    if ('failure' in answer) {
      pending.reject(new Error(answer.failure));
    } else {
      const { job: _, ...detection } = answer;
      pending.resolve(detection);
    }
    if (this.#pending.size === 0) this.#idleTimer = setTimeout(() => this.#end(), IDLE_MS);
  }

  #end(): void {
    this.#worker?.terminate();
    this.#worker = null;
  }

  #lose(reason: string): void {
    console.warn(`The analysis worker failed (${reason}); songs are measured on the page instead.`);
    this.#failed = true;
    this.#end();
    clearTimeout(this.#idleTimer);
    const lost = [...this.#pending.values()];
    this.#pending.clear();
    for (const job of lost) job.reject(new WorkerLost(reason));
  }
}

const analysisWorker = new AnalysisWorker();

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
  const onWorker = analysisWorker.measure(mono, audio.sampleRate, wants);
  if (!onWorker) return onThisThread(mono, audio.sampleRate, wants);
  try {
    return await onWorker;
  } catch (error) {
    if (!(error instanceof WorkerLost)) throw error;
  }
  // The mix handed to the lost worker went with it: mixed again.
  return onThisThread(monoMix(channels), audio.sampleRate, wants);
}
