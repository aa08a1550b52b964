// Mastering a rendered mix for export, and measuring its loudness for the export dialog. The
// work runs on the mastering worker, one mix at a time, and the page stays responsive; when no
// worker can run it, it runs on this thread with a pause between steps so the progress is drawn.

import { JobWorker, WorkerLost } from './jobWorker';
import type { MasterAnswer, MasterRequest } from './masterMessages';
import { masterTarget } from './masterPresets';
import type { LoudnessMeasurement, MasterResult } from './masterReport';
import { measureLoudness, runMastering } from './masterSteps';

// An idle worker is ended after this long, which returns the memory of the passes.
const IDLE_MS = 10_000;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const masterWorker = new JobWorker<MasterRequest, MasterAnswer>(
  new URL('./master-worker.js', import.meta.url),
  'mastering',
  IDLE_MS,
);

/** The job's result from the worker's last answer. */
function resultOf<Key extends 'mastered' | 'measured'>(
  answer: MasterAnswer,
  key: Key,
): Extract<MasterAnswer, Record<Key, unknown>> {
  if ('failure' in answer) throw new Error(answer.failure);
  if (!(key in answer)) throw new Error(`The mastering worker answered without ${key}`);
  return answer as Extract<MasterAnswer, Record<Key, unknown>>;
}

/**
 * Masters 2-channel audio in place to the target of `targetKey` in the style of `styleKey`,
 * telling each step through `progress`. Nothing for `off` (or any key that is no target); a
 * silent mix comes back as such, unchanged.
 */
export async function masterBuffer(
  channels: readonly Float32Array[],
  sr: number,
  targetKey: string,
  styleKey: string,
  progress: (text: string) => void = () => {},
): Promise<MasterResult | null> {
  const target = masterTarget(targetKey);
  if (!target) return null;
  try {
    // The worker gets a copy: should it fail, the channels here are still as they came.
    const answering = masterWorker.run(
      { channels: [...channels], sampleRate: sr, master: { target, style: styleKey } },
      [],
      (answer) => {
        if ('progress' in answer) progress(answer.progress);
      },
    );
    if (answering) {
      const answer = resultOf(await answering, 'mastered');
      answer.channels.forEach((mastered, c) => channels[c]!.set(mastered));
      return answer.mastered;
    }
  } catch (error) {
    if (!(error instanceof WorkerLost)) throw error;
  }
  return runMastering(await import('./dsp'), channels, sr, target, styleKey, progress, nextTask);
}

/** Integrated loudness (LUFS, -Infinity when silent) and true peak (dBTP) of a mix. */
export async function measureMix(channels: readonly Float32Array[], sr: number): Promise<LoudnessMeasurement> {
  try {
    const answering = masterWorker.run({ channels: [...channels], sampleRate: sr }, []);
    if (answering) return resultOf(await answering, 'measured').measured;
  } catch (error) {
    if (!(error instanceof WorkerLost)) throw error;
  }
  return measureLoudness(await import('./dsp'), channels, sr);
}
