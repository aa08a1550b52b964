// Display texts for positions, times, levels and pan.

import { state } from './project';
import type { Beats, Sec } from './units';

/** Bar, beat and thousandths of a beat: beat 0 is 1.1.000, beat 5.5 in 4/4 is 2.2.500. */
export function fmtBars(b: Beats): string {
  const perBar = state.beatsPerBar;
  // Count whole ticks first, so a beat like 2.3 (stored as 2.2999…) shows tick 300, not 299.
  const ticks = Math.floor(b * 1000 + 1e-6);
  const whole = Math.floor(ticks / 1000);
  const tick = ticks - whole * 1000;
  const bar = Math.floor(whole / perBar) + 1;
  const beat = (((whole % perBar) + perBar) % perBar) + 1;
  return `${bar}.${beat}.${String(tick).padStart(3, '0')}`;
}

/** Minutes and seconds: 65.25 s is 1:05.250, or 1:05 without milliseconds. */
export function fmtTime(sec: Sec | null | undefined, ms = true): string {
  if (sec == null || !Number.isFinite(sec)) return '—';
  const sign = sec < 0 ? '-' : '';
  const abs = Math.abs(sec);
  if (!ms) {
    const whole = Math.floor(abs);
    return `${sign}${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
  }
  // Round to milliseconds before splitting, so 59.9996 s reads 1:00.000 rather than 0:60.000.
  const millis = Math.round(abs * 1000);
  const minutes = Math.floor(millis / 60000);
  return `${sign}${minutes}:${((millis - minutes * 60000) / 1000).toFixed(3).padStart(6, '0')}`;
}

/** The name without its last extension. */
export function stripExt(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? name : name.slice(0, dot);
}

export function gainToDb(g: number): number {
  return g <= 1e-4 ? -Infinity : 20 * Math.log10(g);
}

export function fmtDb(g: number): string {
  const db = gainToDb(g);
  if (db === -Infinity) return '-Inf dB';
  const shown = db.toFixed(1);
  return `${db > 0.05 ? '+' : ''}${shown === '-0.0' ? '0.0' : shown} dB`;
}

export function fmtPan(p: number): string {
  if (Math.abs(p) < 0.005) return 'Center';
  return `${Math.round(Math.abs(p) * 100)}% ${p < 0 ? 'L' : 'R'}`;
}

/** A shelf or other gain already in dB, signed: "+3.0 dB", "0.0 dB", "-1.5 dB". */
export function fmtSignedDb(db: number): string {
  return `${db > 0 ? '+' : ''}${db.toFixed(1)} dB`;
}

/** A share 0 … 1 as a whole percentage: "35%". */
export function fmtPercent(v: number): string {
  return `${Math.round(v * 100)}%`;
}
