// Tempo and key detection of decoded songs. The measurements run on a worker thread of their own
// (one song at a time), so the page stays responsive while a library is analysed; when no worker
// can run them they run here, with the same results: both paths measure the same mono mix.

import type { AnalysisAnswer, AnalysisRequest } from './analysisMessages';
import { channelsOf, type DecodedAudio } from './decodedAudio';
import type { KeyEstimate, TempoEstimate } from './dsp';

export interface DetectionWants {
  tempo: boolean;
  key: boolean;
}

/** What was asked for: null when nothing was found, absent when not asked. */
export interface Detection {
  tempo?: TempoEstimate | null;
  key?: KeyEstimate | null;
}

// An idle worker is ended, which returns its WebAssembly memory (it grows to fit the longest
// song measured and never shrinks); the next song starts a new one.
const IDLE_MS = 10_000;

interface PendingJob {
  resolve(answer: Detection): void;
  reject(error: Error): void;
}

/** The worker went away before answering: the job is measured here instead. */
class WorkerLost extends Error {}

let worker: Worker | null = null;
let workerFailed = false;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
let nextJob = 1;
const pending = new Map<number, PendingJob>();

/**
 * The channels averaged sample by sample, summed in double precision and rounded once, exactly as
 * the analysis module mixes them: measuring this one channel gives the same result as measuring
 * the channels. Always a new array, so it can be handed over.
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

function loseWorker(reason: string): void {
  console.warn(`The analysis worker failed (${reason}); songs are measured on the page instead.`);
  workerFailed = true;
  worker?.terminate();
  worker = null;
  clearTimeout(idleTimer);
  const lost = [...pending.values()];
  pending.clear();
  for (const job of lost) job.reject(new WorkerLost(reason));
}

function answered(event: MessageEvent<AnalysisAnswer>): void {
  const answer = event.data;
  const job = pending.get(answer.job);
  if (!job) return;
  pending.delete(answer.job);
  if ('failure' in answer) job.reject(new Error(answer.failure));
  else job.resolve({ ...answer });
  if (pending.size === 0) {
    idleTimer = setTimeout(() => {
      worker?.terminate();
      worker = null;
    }, IDLE_MS);
  }
}

function analysisWorker(): Worker | null {
  if (worker || workerFailed) return worker;
  if (typeof Worker === 'undefined') {
    workerFailed = true;
    return null;
  }
  try {
    worker = new Worker(new URL('./analysis-worker.js', import.meta.url), { type: 'module', name: 'analysis' });
  } catch (error) {
    loseWorker(String(error));
    return null;
  }
  worker.onmessage = answered;
  worker.onerror = (event) => {
    event.preventDefault();
    loseWorker(event.message || 'it could not start');
  };
  return worker;
}

function onWorker(w: Worker, mono: Float32Array, sampleRate: number, wants: DetectionWants): Promise<Detection> {
  clearTimeout(idleTimer);
  const job = nextJob++;
  const request: AnalysisRequest = { job, mono, sampleRate, ...wants };
  return new Promise((resolve, reject) => {
    pending.set(job, { resolve, reject });
    w.postMessage(request, [mono.buffer]);
  });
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
  const w = analysisWorker();
  if (w) {
    try {
      return await onWorker(w, monoMix(channels), audio.sampleRate, wants);
    } catch (error) {
      if (!(error instanceof WorkerLost)) throw error;
    }
  }
  // The mix handed to a lost worker is gone with it: mixed again.
  return onThisThread(monoMix(channels), audio.sampleRate, wants);
}
