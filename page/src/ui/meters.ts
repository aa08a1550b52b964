// The level meters: each shows the peak of its tap's latest samples, rising at once and falling
// slowly, with a peak-hold line that waits before it falls. Painted from −60 dB (left) to +6 dB.

import { meterPeak } from '../audio/playback';
import { meterList } from './meterList';
import { crisp, fitSurface, uiFont } from './surface';

export const METER_MIN = -60;
export const METER_MAX = 6;
/** The displayed level falls by at most this much per frame. */
const FALL_DB = 1.5;
/** The hold line stays this long before it falls, */
const HOLD_MS = 1200;
/** then falls this much per frame. */
const HOLD_FALL_DB = 1;
/** A peak at or below this counts as silence. */
const SILENT_PEAK = 1e-4;

export interface MeterLevel {
  /** Displayed level, dB. */
  db: number;
  /** Peak-hold level, dB. */
  hold: number;
  /** When the hold was set, ms. */
  holdAt: number;
}

export function floorLevel(): MeterLevel {
  return { db: METER_MIN, hold: METER_MIN, holdAt: 0 };
}

/** A peak (linear) in dB, never below the floor. */
export function peakDb(peak: number): number {
  return peak <= SILENT_PEAK ? METER_MIN : Math.max(METER_MIN, 20 * Math.log10(peak));
}

/** One frame of a meter: the new peak arrives at `now` (ms). Returns whether it is still live. */
export function stepMeter(m: MeterLevel, peak: number, now: number): boolean {
  const d = peakDb(peak);
  m.db = Math.max(d, m.db - FALL_DB, METER_MIN);
  if (d >= m.hold) {
    m.hold = d;
    m.holdAt = now;
  } else if (now - m.holdAt > HOLD_MS) {
    m.hold = Math.max(METER_MIN, m.hold - HOLD_FALL_DB);
  }
  return m.db > METER_MIN || m.hold > METER_MIN;
}

const levels = new Map<string, MeterLevel>();
/**
 * What each meter surface last showed, so an unchanged one is not painted again. Kept per
 * surface, not per id: a rebuilt header brings a new, blank surface under the same id.
 */
const shown = new WeakMap<HTMLCanvasElement, string>();
function onScreen(canvas: HTMLCanvasElement): boolean {
  if (!canvas.isConnected) return false;
  const box = canvas.getBoundingClientRect();
  return box.width > 0 && box.bottom > 0 && box.top < window.innerHeight;
}

/** Steps and paints every meter on screen; returns whether any is still live. */
export function drawMeters(now = performance.now()): boolean {
  let live = false;
  for (const id of levels.keys()) if (!meterList.has(id)) levels.delete(id);
  for (const [id, canvas] of meterList) {
    let level = levels.get(id);
    if (!level) levels.set(id, (level = floorLevel()));
    if (stepMeter(level, meterPeak(id), now)) live = true;
    if (!onScreen(canvas)) continue;
    const key = `${level.db.toFixed(2)} ${level.hold.toFixed(2)} ${canvas.clientWidth} ${canvas.clientHeight} ${window.devicePixelRatio}`;
    if (shown.get(canvas) === key) continue;
    if (paintMeter(canvas, level)) shown.set(canvas, key);
  }
  return live;
}

/** The meter's level read by tests and the headers: dB shown and held. */
export function meterLevel(id: string): Readonly<MeterLevel> {
  return levels.get(id) ?? floorLevel();
}

const SCALE = [54, 48, 42, 36, 30, 24, 18, 12, 6, 0];
const GRADIENT: ReadonlyArray<[number, string]> = [
  [-60, '#2fae5a'],
  [-12, '#7ddc6f'],
  [-6, '#ffd84f'],
  [0, '#ff5f6d'],
  [6, '#ff2e3e'],
];

function paintMeter(canvas: HTMLCanvasElement, level: MeterLevel): boolean {
  const surface = fitSurface(canvas);
  if (!surface) return false;
  const { ctx, width: w, height: h } = surface;
  const xOf = (db: number) => ((db - METER_MIN) / (METER_MAX - METER_MIN)) * w;
  ctx.fillStyle = '#0d0f13';
  ctx.fillRect(0, 0, w, h);

  const barEnd = xOf(level.db);
  if (barEnd > 0) {
    const gradient = ctx.createLinearGradient(0, 0, w, 0);
    for (const [db, color] of GRADIENT) gradient.addColorStop((db - METER_MIN) / (METER_MAX - METER_MIN), color);
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 2, barEnd, h - 4);
  }
  if (level.hold > METER_MIN) {
    ctx.fillStyle = level.hold >= 0 ? '#ff5f6d' : '#e4e7ee';
    ctx.fillRect(Math.min(w - 2, Math.max(0, xOf(level.hold) - 1)), 0, 2, h);
  }

  // The scale numbers, light on the background and dark where the bar covers them.
  ctx.font = uiFont(8);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const numbers = (color: string) => {
    ctx.fillStyle = color;
    for (const n of SCALE) ctx.fillText(String(n), crisp(xOf(-n)) - 0.5, h / 2);
  };
  numbers('rgba(200,206,220,0.45)');
  if (barEnd > 0) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 2, barEnd, h - 4);
    ctx.clip();
    numbers('rgba(0,0,0,0.55)');
    ctx.restore();
  }
  return true;
}
