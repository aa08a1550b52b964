// The mixer's arithmetic: what a track contributes, where the DJ filter's corners sit, how long
// effects ring on, and the master fader's scale.

import type { Track } from './project';

/** Track gain: silent when muted, or when some track is soloed and this one is not. */
export function trackLevel(t: Track, solo: boolean): number {
  if (t.mute || (solo && !t.solo)) return 0;
  return t.volume;
}

export function anySolo(tracks: readonly Track[]): boolean {
  return tracks.some((t) => t.solo);
}

/** The nyquist frequency assumed when the graph's is not known. */
export const DEFAULT_NYQUIST = 22050;

/**
 * The DJ filter's corner frequencies for position `f` (−1 … 1). Low-pass sweeps down from
 * nyquist over 10 octaves, high-pass up from 20 Hz over 9.5; at 0 both sit at their limits, where
 * the filters pass sound unchanged.
 */
export function filterFreqs(f: number, nyquist = DEFAULT_NYQUIST): { lp: number; hp: number } {
  const c = Math.min(1, Math.max(-1, f));
  return {
    lp: c < 0 ? nyquist * 2 ** (10 * c) : nyquist,
    hp: c > 0 ? 20 * 2 ** (9.5 * c) : 0,
  };
}

/** The echo never rings longer than this, whatever its feedback. */
const MAX_ECHO_TAIL = 15;
/** Repeats are counted down to −60 dB. */
const TAIL_FLOOR = 0.001;

/**
 * Seconds that echoes and reverbs keep sounding after the last clip; `bpm0` is the tempo at beat 0,
 * which sets the echo's delay time.
 */
export function fxTail(tracks: readonly Track[], bpm0: number): number {
  let tail = 0;
  for (const t of tracks) {
    const { echo, reverb } = t.fx;
    if (reverb.on) tail = Math.max(tail, reverb.size + 0.1);
    if (echo.on && echo.feedback > 0) {
      const repeats = Math.log(TAIL_FLOOR) / Math.log(Math.min(0.95, echo.feedback));
      tail = Math.max(tail, Math.min(MAX_ECHO_TAIL, ((repeats + 1) * echo.time * 60) / bpm0));
    }
  }
  return tail;
}

/** The master fader's range in dB; its bottom position means silence. */
export const MASTER_DB_MIN = -61;
export const MASTER_DB_MAX = 6;

export function masterSliderGain(db: number): number {
  return db <= -60.95 ? 0 : 10 ** (db / 20);
}

export function masterSliderDb(gain: number): number {
  return gain > 0 ? Math.max(MASTER_DB_MIN, 20 * Math.log10(gain)) : MASTER_DB_MIN;
}
