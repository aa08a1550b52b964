// Volume and gain faders: a slider in dB whose bottom means silence.

/** The bottom of every volume and gain slider: silence. */
export const VOL_MIN_DB = -61;
/** The top of the track volume and clip gain sliders. */
export const VOL_MAX_DB = 12;
/** A slider this close to its bottom is silence, so the last step above it is still a level. */
const SILENCE_DB = VOL_MIN_DB + 0.05;

/** The gain of a slider at `db`: 0 at or near the bottom, else at most +12 dB. */
export function faderGain(db: number): number {
  return db <= SILENCE_DB ? 0 : 10 ** (Math.min(VOL_MAX_DB, db) / 20);
}

/** Where a slider stands for `gain`: silence (and anything below the scale) at the bottom. */
export function faderDb(gain: number): number {
  return gain > 0 ? Math.max(VOL_MIN_DB, 20 * Math.log10(gain)) : VOL_MIN_DB;
}
