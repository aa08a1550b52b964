// The scales of the timeline: how dense the beat grid is at the current zoom, which bars carry
// numbers on the ruler, and the steps of the ruler's time row under the tempo map.

import { editor } from '../model/editor';
import { beatToX, xToBeat } from '../model/geometry';
import { state } from '../model/project';
import { beatToSec, secToBeat, tempoSegs } from '../model/tempoMap';
import type { Beats, Sec } from '../model/units';

/** The lanes' grid: lines at least this far apart, */
export const LANE_GRID_PX = 10;
/** and the ruler's ticks. */
export const RULER_GRID_PX = 8;

/** Grid steps in beats, finest first: quarter beats up to 16 bars. */
function gridSteps(): Beats[] {
  const bar = state.beatsPerBar;
  return [0.25, 0.5, 1, bar, 2 * bar, 4 * bar, 8 * bar, 16 * bar];
}

/**
 * The grid spacing for lines at least `minPx` apart, and the grid beats visible in a width `W`:
 * multiples of the step from the one at or before the left edge, never below beat 0.
 */
export function gridLines(W: number, minPx: number): { step: Beats; beats: Beats[] } {
  const steps = gridSteps();
  const step = steps.find((s) => s * editor.pxPerBeat >= minPx) ?? steps[steps.length - 1]!;
  const beats: Beats[] = [];
  for (let k = Math.floor(xToBeat(0) / step); ; k++) {
    const b = k * step;
    if (beatToX(b) > W) break;
    if (b >= 0) beats.push(b);
  }
  return { step, beats };
}

/** What a grid beat is: a bar line, a beat line or a line between beats. */
export function beatKind(b: Beats): 'bar' | 'beat' | 'sub' {
  if (isMultiple(b, state.beatsPerBar)) return 'bar';
  return isMultiple(b, 1) ? 'beat' : 'sub';
}

/** `b` lies on a multiple of `unit` (grid beats are exact multiples of quarter beats). */
export function isMultiple(b: number, unit: number): boolean {
  const q = b / unit;
  return Math.abs(q - Math.round(q)) < 1e-9;
}

/** Bar numbers need this much room. */
const BAR_LABEL_PX = 44;

/** Every how many bars the ruler numbers a bar: enough room for the number at this zoom. */
export function barLabelStep(): number {
  const barPx = state.beatsPerBar * editor.pxPerBeat;
  return [1, 2, 4, 8, 16, 32, 64].find((n) => n * barPx >= BAR_LABEL_PX) ?? 128;
}

/** Labelled time ticks need this much room. */
const TIME_LABEL_PX = 56;
const MAJOR_STEPS: readonly Sec[] = [0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600];

/** The slowest tempo anywhere in the map: where seconds lie closest together on screen. */
export function slowestBpm(): number {
  let slowest = Infinity;
  for (const seg of tempoSegs()) slowest = Math.min(slowest, seg.bpm, seg.bpm1);
  return slowest;
}

/**
 * The time row's steps in seconds. Seconds are not evenly spaced in beats under tempo changes,
 * so the step is chosen where they lie closest: at the slowest tempo.
 */
export function timeSteps(): { major: Sec; minor: Sec } {
  const pxPerSec = (editor.pxPerBeat * slowestBpm()) / 60;
  const major = MAJOR_STEPS.find((s) => s * pxPerSec >= TIME_LABEL_PX) ?? 1200;
  const minor = major >= 60 ? major / 4 : major >= 10 ? major / 5 : major / 2;
  return { major, minor };
}

export interface TimeTick {
  readonly x: number;
  readonly sec: Sec;
  readonly major: boolean;
}

/** The time row's ticks across a width `W`, each at the x of its second's beat. */
export function timeTicks(W: number): { major: Sec; ticks: TimeTick[] } {
  const { major, minor } = timeSteps();
  const perMajor = Math.round(major / minor);
  const ticks: TimeTick[] = [];
  for (let k = Math.max(0, Math.floor(beatToSec(xToBeat(0)) / minor)); ; k++) {
    const sec = k * minor;
    const x = beatToX(secToBeat(sec));
    if (x > W) break;
    ticks.push({ x, sec, major: k % perMajor === 0 });
  }
  return { major, ticks };
}

/** A time label: 0:05, 1:30; tenths when the labels are less than a second apart (0:02.5). */
export function timeLabel(sec: Sec, major: Sec): string {
  if (major < 1) {
    const tenths = Math.round(sec * 10);
    const minutes = Math.floor(tenths / 600);
    return `${minutes}:${((tenths - minutes * 600) / 10).toFixed(1).padStart(4, '0')}`;
  }
  const whole = Math.round(sec);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
