// What mastering did, as the export message tells it, and the measurement the export dialog
// shows before it.

import { masterTarget } from './masterPresets';

/** A mastered mix: loudness in LUFS, the rest in dB. */
export interface MasteredResult {
  before: number;
  after: number;
  /** True peak after, dBTP. */
  tp: number;
  /** The gain of the last pass. */
  gain: number;
  /** The limiter's deepest reduction. */
  limGr: number;
  /** The glue compressor's average reduction. */
  compGr: number;
  style: string;
  silent?: undefined;
}

/** A mix with nothing to master: before and after are -Infinity. */
export interface SilentResult {
  before: number;
  after: number;
  silent: true;
}

export type MasterResult = MasteredResult | SilentResult;

// Past this much limiting the sound suffers; the report says so.
const HEAVY_LIMITING_DB = 8;
// Limiting under half a dB goes unmentioned.
const NOTABLE_LIMITING_DB = 0.5;
// Differences from the target smaller than this are "about the same".
const SAME_LOUDNESS_DB = 0.2;

/** The text the export message ends with: nothing without mastering. */
export function masterReport(m: MasterResult | null | undefined): string {
  if (!m) return '';
  if (m.silent) return ' — nothing to master (silent)';
  let text = ` — mastered from ${m.before.toFixed(1)} to ${m.after.toFixed(1)} LUFS, peak ${m.tp.toFixed(1)} dBTP`;
  if (m.limGr >= NOTABLE_LIMITING_DB) text += `, limiter up to ${m.limGr.toFixed(1)} dB`;
  if (m.limGr > HEAVY_LIMITING_DB) text += " (that's a lot — a quieter target will sound cleaner)";
  return text;
}

/** Loudness (LUFS, -Infinity when silent) and true peak (dBTP) of a mix. */
export interface LoudnessMeasurement {
  lufs: number;
  tp: number;
}

/** The "Measure loudness" result text, with what mastering to `targetKey` would do. */
export function measureReport({ lufs, tp }: LoudnessMeasurement, targetKey: string): string {
  if (!Number.isFinite(lufs)) return 'The mix is silent.';
  let text = `Mix now: ${lufs.toFixed(1)} LUFS, peak ${tp.toFixed(1)} dBTP`;
  if (tp > 0) text += ' (clipping)';
  const target = masterTarget(targetKey);
  if (target) {
    const difference = target.lufs - lufs;
    text += ' · mastering will make it ';
    text +=
      Math.abs(difference) < SAME_LOUDNESS_DB
        ? 'about the same loudness'
        : `${Math.abs(difference).toFixed(1)} dB ${difference > 0 ? 'louder' : 'quieter'}`;
  }
  return text;
}
