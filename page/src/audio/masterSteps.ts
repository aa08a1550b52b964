// Mastering and measuring through the analysis module, on whichever thread has it loaded: the
// mastering worker, or the interface thread when no worker can run. Both say the same progress.

import type * as Dsp from './dsp';
import { MASTER_STYLES, type MasterTarget, masterStyleKey } from './masterPresets';
import type { LoudnessMeasurement, MasterResult } from './masterReport';

export type DspModule = typeof Dsp;

const STEP_TEXTS = {
  measure: 'Mastering: measuring loudness…',
  tone: 'Mastering: tone and glue…',
} as const;

/**
 * Masters the channels in place to `target` with the style of `styleKey` (unknown: clean). Each
 * step first says its text through `progress` and waits for `pause`, so that an interface
 * thread can draw it.
 */
export async function runMastering(
  dsp: DspModule,
  channels: readonly Float32Array[],
  sr: number,
  target: MasterTarget,
  styleKey: string,
  progress: (text: string) => void,
  pause: () => Promise<void> | void,
): Promise<MasterResult> {
  const style = masterStyleKey(styleKey);
  const job = new dsp.MasterJob(channels, sr, target, MASTER_STYLES[style]);
  try {
    for (let next = job.next; next !== 'done'; next = job.next) {
      progress(next === 'pass' ? `Mastering: loudness pass ${job.pass}…` : STEP_TEXTS[next]);
      await pause();
      job.step();
    }
    const { silent, before, after, tp, gain, limGr, compGr } = job.result();
    // A silent mix is reported, not changed.
    if (silent) return { before, after, silent: true };
    job.finish(channels);
    return { before, after, tp, gain, limGr, compGr, style };
  } finally {
    job.dispose();
  }
}

/** Integrated loudness (LUFS) and true peak (dBTP) of the channels. */
export function measureLoudness(dsp: DspModule, channels: readonly Float32Array[], sr: number): LoudnessMeasurement {
  return { lufs: dsp.measureLufs(channels, sr), tp: 20 * Math.log10(dsp.truePeak(channels)) };
}
