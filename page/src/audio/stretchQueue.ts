// The stretch queue: makes the time-stretched copies that the plan (model/stretchPlan.ts) asks
// for, one at a time, on the stretch worker, keeps them on their source and drops those no
// longer needed. It knows nothing of playback: it announces what it stored, and the engine,
// which knows whether it is playing, switches to the new copies.

import { channelsOf, PlanarAudio, type DecodedAudio } from './decodedAudio';
import { JobWorker, WorkerLost } from './jobWorker';
import { isUsed } from './sources';
import './sourceRecord';
import { transferList, type StretchAnswer, type StretchRequest } from './stretchMessages';
import { Announcer } from '../model/announcer';
import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';
import { stripExt } from '../model/formats';
import { setStatus } from '../model/messages';
import type { Source } from '../model/source';
import { clipsBySource, isWholeFile, neededJobs, type StretchJob } from '../model/stretchPlan';
import type { FileSec } from '../model/units';

export type StretchNews =
  /** A whole-file copy of `src` was stored: a song playing resampled can switch to it at once. */
  | { readonly kind: 'whole'; readonly src: Source }
  /** The queue ran empty; `pieces` piece copies were stored since the last whole copy or emptying. */
  | { readonly kind: 'emptied'; readonly pieces: number };

/** What the queue stored; the engine listens and restarts while playing. */
export const stretchNews = new Announcer<StretchNews>();

interface QueuedJob {
  readonly src: Source;
  readonly job: StretchJob;
}

/** Jobs in the order they run. */
const queue: QueuedJob[] = [];
/** The runner while it works; never two at once. */
let runner: Promise<void> | null = null;

// A finished worker is ended after this long without work: a long song grows its WebAssembly
// memory to hundreds of megabytes, which only ending it gives back.
const IDLE_MS = 10_000;

const stretchWorker = new JobWorker<StretchRequest, StretchAnswer>(
  new URL('./stretch-worker.js', import.meta.url),
  'stretch',
  IDLE_MS,
);

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The frames of the file seconds start … end of every channel, copied. */
export function sliceChannels(buffer: DecodedAudio, start: FileSec, end: FileSec): Float32Array[] {
  const from = Math.floor(start * buffer.sampleRate);
  const to = Math.min(buffer.length, Math.ceil(end * buffer.sampleRate));
  return channelsOf(buffer).map((channel) => channel.slice(from, Math.max(from, to)));
}

async function stretchHere(channels: Float32Array[], rate: number, sampleRate: number): Promise<Float32Array[]> {
  // The interface gets its turn before a stretch that may take a second.
  await nextTask();
  const { wsolaStretch } = await import('./dsp');
  return wsolaStretch(channels, rate, sampleRate);
}

/**
 * The job's slice of `buffer`, stretched: on the stretch worker (the slice's ownership passes
 * there and back), or here when no worker runs. When the worker fails, the job is stretched here
 * from a new slice, and so is every later one.
 */
export async function runStretch(job: StretchJob, buffer: DecodedAudio): Promise<DecodedAudio> {
  const { rate } = job;
  const { sampleRate } = buffer;
  const slice = sliceChannels(buffer, job.start, job.end);
  let channels: Float32Array[];
  try {
    const answering = stretchWorker.run({ channels: slice, rate, sampleRate }, transferList(slice));
    channels = answering ? (await answering).channels : await stretchHere(slice, rate, sampleRate);
  } catch (error) {
    if (!(error instanceof WorkerLost)) throw error;
    // The slice went with the lost worker.
    channels = await stretchHere(sliceChannels(buffer, job.start, job.end), rate, sampleRate);
  }
  return new PlanarAudio(channels, sampleRate);
}

function stillNeeded(src: Source, job: StretchJob): boolean {
  return isUsed(src) && neededJobs(src).has(job.key);
}

function statusText(src: Source, queued: number): string {
  const left = queued > 3 ? ` (${queued} pieces left)` : '';
  return `Beat-matching "${stripExt(src.name)}"…${left}`;
}

/** Runs the queue to its end: each job in turn, its copy kept when still needed. */
async function drainQueue(): Promise<void> {
  let pieces = 0;
  for (let next = queue.shift(); next; next = queue.shift()) {
    const { src, job } = next;
    if (!src.buffer || src.stretches.has(job.key) || !stillNeeded(src, job)) {
      src.stretchPending.delete(job.key);
      continue;
    }
    setStatus('stretch', statusText(src, queue.length));
    let copy: DecodedAudio | null = null;
    try {
      copy = await runStretch(job, src.buffer);
    } catch (error) {
      // The piece keeps playing resampled.
      console.error(`Stretching ${src.name} at ${job.key} failed:`, error);
    }
    src.stretchPending.delete(job.key);
    // The tempo may have changed meanwhile: the jobs for the new one are queued already.
    if (!copy || copy.length === 0 || !stillNeeded(src, job)) continue;
    src.stretches.set(job.key, { buffer: copy, start: job.start });
    if (isWholeFile(job)) {
      pieces = 0;
      stretchNews.announce({ kind: 'whole', src });
    } else {
      pieces++;
    }
  }
  setStatus('stretch', '');
  stretchNews.announce({ kind: 'emptied', pieces });
}

/** Starts the queue's runner unless it runs; resolves when it has run the queue empty. */
export function pumpStretch(): Promise<void> {
  runner ??= drainQueue().finally(() => {
    runner = null;
    // A job queued while the runner was finishing.
    if (queue.length > 0) void pumpStretch();
  });
  return runner;
}

/**
 * Brings the source's copies in line with what its clips need now: drops the copies and queued
 * jobs no longer needed, and queues every needed copy that is neither made nor on its way,
 * whole-file copies first, so a song is heard stretched as soon as possible. `clips` may be
 * narrowed to the source's own clips beforehand.
 */
export function requestStretch(src: Source, clips: readonly Clip[] = state.clips): void {
  const jobs = neededJobs(src, clips);
  for (const key of src.stretches.keys()) if (!jobs.has(key)) src.stretches.delete(key);
  for (const key of src.stretchPending) if (!jobs.has(key)) src.stretchPending.delete(key);
  for (let i = queue.length - 1; i >= 0; i--) {
    const queued = queue[i]!;
    if (queued.src === src && !jobs.has(queued.job.key)) queue.splice(i, 1);
  }
  const ordered = [...jobs.values()].sort((a, b) => Number(isWholeFile(b)) - Number(isWholeFile(a)));
  for (const job of ordered) {
    if (src.stretches.has(job.key) || src.stretchPending.has(job.key)) continue;
    src.stretchPending.add(job.key);
    queue.push({ src, job });
  }
  if (queue.length > 0) void pumpStretch();
}

/**
 * `requestStretch` for every source on the timeline, and for every source that still holds
 * copies, so that a song taken off the timeline gives them back.
 */
export function requestAllStretches(): void {
  const clipsOf = clipsBySource();
  for (const src of editor.sources.values()) {
    const clips = clipsOf.get(src.id);
    if (clips || src.stretches.size > 0 || src.stretchPending.size > 0) requestStretch(src, clips ?? []);
  }
}

/** Some copy that the source's clips need is not finished yet. */
export function stretchPendingFor(src: Source): boolean {
  return src.stretchPending.size > 0;
}

/** A job is running or queued. */
export function stretchBusy(): boolean {
  return runner !== null || queue.length > 0;
}

/** Resolves once no job is running or queued (the offline render waits for the copies). */
export async function stretchSettled(): Promise<void> {
  while (stretchBusy()) await (runner ?? pumpStretch());
}

/** The source's audio backwards, for reversed clips: made once and kept while its length holds. */
export function reversedBuffer(src: Source): DecodedAudio | null {
  const buffer = src.buffer;
  if (!buffer) return null;
  if (src.reversed?.length !== buffer.length) {
    src.reversed = new PlanarAudio(
      channelsOf(buffer).map((channel) => channel.slice().reverse()),
      buffer.sampleRate,
    );
  }
  return src.reversed;
}
