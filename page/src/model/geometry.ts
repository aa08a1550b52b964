// Pixels of the timeline: beats across, track rows down, and the gain and pan lines inside a lane.

import { editor } from './editor';
import { state } from './project';
import type { Beats } from './units';

/** A lane's height when its track has none of its own, and of every row below the last track. */
export const TRACK_H = 104;
/** The limits of a track's own height. */
export const MIN_TRACK_H = 48;
export const MAX_TRACK_H = 360;

export function beatToX(b: Beats): number {
  return b * editor.pxPerBeat - editor.scrollX;
}

export function xToBeat(x: number): Beats {
  return (x + editor.scrollX) / editor.pxPerBeat;
}

/** Row `i`'s height; rows past the last track are empty lanes of the default height. */
export function trackH(i: number): number {
  return state.tracks[i]?.height ?? TRACK_H;
}

/** Row `i`'s top in content pixels. */
export function trackTop(i: number): number {
  const tracks = state.tracks;
  let top = 0;
  const above = Math.min(i, tracks.length);
  for (let j = 0; j < above; j++) top += tracks[j]!.height ?? TRACK_H;
  if (i > tracks.length) top += (i - tracks.length) * TRACK_H;
  return top;
}

export function rowY(i: number): number {
  return trackTop(i) - editor.scrollY;
}

/** The row under view pixel `y`: −1 above the first; past the last track, empty rows count on. */
export function rowAt(y: number): number {
  const cy = y + editor.scrollY;
  if (cy < 0) return -1;
  const tracks = state.tracks;
  let top = 0;
  for (let i = 0; i < tracks.length; i++) {
    top += tracks[i]!.height ?? TRACK_H;
    if (cy < top) return i;
  }
  return tracks.length + Math.floor((cy - top) / TRACK_H);
}

export function trackIndex(id: string | null | undefined): number {
  return state.tracks.findIndex((t) => t.id === id);
}

/** The waveform area of a clip in a lane: below the clip's header strip, 4 px free at the bottom. */
export function waveArea(laneTop: number, laneH = TRACK_H): { top: number; height: number } {
  return { top: laneTop + 21, height: Math.max(4, laneH - 27) };
}

/** The fraction of the waveform area's height from its top: +12 dB at the top, 0 dB a quarter down. */
export function gainToF(g: number): number {
  if (g >= 1) return 0.25 * (1 - Math.min(12, 20 * Math.log10(g)) / 12);
  return 0.25 + 0.75 * (1 - Math.sqrt(Math.max(0, g)));
}

/** 0 dB is sticky within this fraction. */
const UNITY_SNAP = 0.012;

export function fToGain(f: number): number {
  if (Math.abs(f - 0.25) <= UNITY_SNAP) return 1;
  if (f < 0.25) return 10 ** ((12 * (1 - f / 0.25)) / 20);
  const g = (1 - (f - 0.25) / 0.75) ** 2;
  return g < 0.001 ? 0 : g;
}

function fractionIn(area: { top: number; height: number }, y: number): number {
  return Math.min(1, Math.max(0, (y - area.top) / area.height));
}

export function gainLineY(laneTop: number, gain: number, laneH = TRACK_H): number {
  const area = waveArea(laneTop, laneH);
  return area.top + gainToF(gain) * area.height;
}

export function yToGain(laneTop: number, y: number, laneH = TRACK_H): number {
  return fToGain(fractionIn(waveArea(laneTop, laneH), y));
}

/** Top = full left, middle = centre, bottom = full right. */
export function panLineY(laneTop: number, pan: number, laneH = TRACK_H): number {
  const area = waveArea(laneTop, laneH);
  return area.top + ((pan + 1) / 2) * area.height;
}

/** Centre is sticky within this much pan. */
const CENTRE_SNAP = 0.04;

export function yToPan(laneTop: number, y: number, laneH = TRACK_H): number {
  const pan = Math.min(1, Math.max(-1, 2 * fractionIn(waveArea(laneTop, laneH), y) - 1));
  return Math.abs(pan) <= CENTRE_SNAP ? 0 : pan;
}
