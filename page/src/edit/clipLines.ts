// A clip's gain and pan lines and its fades, edited by hand: points added and removed (each one
// undo step), and what the drags of lines, points and fade handles set (the drag takes its undo
// step). Every change writes a new point list: copies of a clip share their lists.

import { edit } from './editPath';
import { clipLenBeats } from '../model/clipTiming';
import { editor } from '../model/editor';
import { afterEdit } from '../model/lifecycle';
import { toast } from '../model/messages';
import { clipPanAt, ptsValueAt } from '../model/pointLists';
import type { Clip, LinePoint, PointList } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats } from '../model/units';

export type LineKey = 'gainPts' | 'panPts';

/** The most a clip's gain goes: +12 dB. */
export const MAX_CLIP_GAIN = 10 ** (12 / 20);
/** Points closer than this are one point. */
const SAME_POINT: Beats = 1e-6;
/** A gain below this is folded into the points before one is dragged. */
const FOLD_BELOW = 0.01;

function setList(c: Clip, key: LineKey, list: PointList): void {
  if (list.length > 0) c[key] = list;
  else delete c[key];
}

function setPan(c: Clip, pan: number): void {
  if (pan === 0) delete c.pan;
  else c.pan = pan;
}

/**
 * A point `beat` on `c`'s line, of the value the line has there, so the sound does not change; it
 * replaces a point already there. A pan point takes over the clip's own pan.
 */
export function addClipPoint(c: Clip, key: LineKey, beat: Beats): void {
  const r = Math.min(clipLenBeats(c), Math.max(0, beat - c.startBeat));
  edit({ clips: true }, () => {
    const v = key === 'panPts' ? clipPanAt(c, c.startBeat + r) : ptsValueAt(c.gainPts, r, 1);
    const list = (c[key] ?? []).filter((p) => Math.abs(p.r - r) > SAME_POINT);
    list.push({ r, v });
    list.sort((a, b) => a.r - b.r);
    setList(c, key, list);
    if (key === 'panPts') setPan(c, 0);
  });
}

/** Removes `pt`; the last pan point leaves its value as the clip's pan. */
export function removeClipPoint(c: Clip, key: LineKey, pt: LinePoint): void {
  const list = c[key] ?? [];
  if (!list.includes(pt)) return;
  edit({ clips: true }, () => {
    const rest = list.filter((p) => p !== pt);
    if (key === 'panPts' && rest.length === 0) setPan(c, pt.v);
    setList(c, key, rest);
  });
}

/** Deletes the list `key` on every selected clip (a pan line goes back to the centre). */
export function clearClipPoints(key: LineKey): void {
  const clips = selectedClips().filter((c) => c[key] !== undefined || (key === 'panPts' && c.pan !== undefined));
  if (clips.length === 0) return;
  edit({ clips: true }, () => {
    for (const c of clips) {
      delete c[key];
      if (key === 'panPts') delete c.pan;
    }
  });
}

/** Every clip shows its pan line instead of its gain line, or back. A view toggle: no undo step. */
export function togglePanView(): void {
  editor.clipPanView = !editor.clipPanView;
  toast(
    editor.clipPanView
      ? 'Showing clip pan lines (top = left, bottom = right) — P for gain lines'
      : 'Showing clip gain lines — P for pan lines',
  );
  afterEdit({ view: true });
}

/**
 * Before a point of `key` is dragged: the clip gets a list of its own, and a gain too low to
 * carry the points' shape is folded into them. Returns the index of `pt` in the new list.
 */
export function ownPoints(c: Clip, key: LineKey, pt: LinePoint): number {
  const list = c[key] ?? [];
  const index = list.indexOf(pt);
  if (key === 'gainPts' && c.gain < FOLD_BELOW) {
    const gain = c.gain;
    c.gainPts = list.map((p) => ({ r: p.r, v: p.v * gain }));
    c.gain = 1;
  } else {
    c[key] = [...list];
  }
  return index;
}

/**
 * Point `index` of `key` moved to `r` beats from the start (kept between its neighbours, within
 * the clip) with value `v`. Returns the new point.
 */
export function movePoint(c: Clip, key: LineKey, index: number, r: Beats, v: number): LinePoint {
  const list = c[key] ?? [];
  const low = list[index - 1]?.r ?? 0;
  const high = list[index + 1]?.r ?? clipLenBeats(c);
  const pt = { r: Math.min(high, Math.max(low, r)), v };
  c[key] = list.map((p, i) => (i === index ? pt : p));
  return pt;
}

/** The gain line dragged to `g` where the points' multiplier is `lineVal`. */
export function dragGain(c: Clip, g: number, lineVal: number): void {
  c.gain = Math.min(MAX_CLIP_GAIN, g / Math.max(0.001, lineVal));
}

/**
 * The pan line dragged to `v` from `panBase`: with points (those at the first move, `found`),
 * every point moves by the difference; else the clip's pan becomes `v`.
 */
export function dragPan(c: Clip, v: number, panBase: number, found: PointList | undefined): void {
  if (found && found.length > 0) {
    c.panPts = found.map((p) => ({ r: p.r, v: Math.min(1, Math.max(-1, p.v + v - panBase)) }));
  } else {
    setPan(c, v);
  }
}

/** The fade-in to the mouse at `beat`, within what the fade-out leaves. */
export function dragFadeIn(c: Clip, beat: Beats): void {
  const fi = Math.min(clipLenBeats(c) - (c.fadeOut ?? 0), Math.max(0, beat - c.startBeat));
  if (fi > 0) c.fadeIn = fi;
  else delete c.fadeIn;
}

export function dragFadeOut(c: Clip, beat: Beats): void {
  const len = clipLenBeats(c);
  const fo = Math.min(len - (c.fadeIn ?? 0), Math.max(0, c.startBeat + len - beat));
  if (fo > 0) c.fadeOut = fo;
  else delete c.fadeOut;
}
