// The wheel over the lanes, the header column, the ruler and the vertical scroll bar: zoom,
// track heights and scrolling. One notch of a mouse wheel is about 100 px of delta; a touchpad
// sends many small deltas that add up to the same factor for the same movement.

import { pushUndo } from '../edit/editPath';
import { setTrackHeight } from '../edit/trackHeights';
import { actOn } from '../edit/tracks';
import { editor } from '../model/editor';
import { TRACK_H, rowAt } from '../model/geometry';
import { afterEdit } from '../model/lifecycle';
import { state, type Track } from '../model/project';
import { laneSize, scrollVert, setScrollX, sizeHeaders, updateScrollExtent } from './scrolling';
import { zoomTracks } from './trackHeights';
import { redraw } from './view';
import { zoomBy } from './zoom';

/** Zoom and track-height factors per notch. */
export const ZOOM_PER_NOTCH = 1.15;
export const HEIGHT_PER_NOTCH = 1.12;
/** Pixels per line and per page of a wheel that counts in those units. */
const LINE_PX = 33;
const PAGE_PX = 400;
/** One event's delta counts at most this much. */
const MAX_DELTA = 150;
/** A wheel turn this long after the last is a new spin: a new undo step. */
const SPIN_GAP_MS = 700;
/** The headers are rebuilt this long after the last height change by wheel. */
const HEADERS_AFTER_MS = 250;

type WheelDelta = Pick<WheelEvent, 'deltaX' | 'deltaY' | 'deltaMode'>;

/** An event's delta in pixels: vertical, else horizontal (Shift+wheel arrives sideways). */
function deltaPx(e: WheelDelta): number {
  const d = e.deltaY !== 0 ? e.deltaY : e.deltaX;
  const unit = e.deltaMode === 1 ? LINE_PX : e.deltaMode === 2 ? PAGE_PX : 1;
  return Math.min(MAX_DELTA, Math.max(-MAX_DELTA, d * unit));
}

/** The factor of one wheel event: `perNotch` for a notch away from the user (up), its inverse down. */
export function wheelFactor(e: WheelDelta, perNotch: number): number {
  return perNotch ** (-deltaPx(e) / 100);
}

let pendingFactor = 1;

/**
 * Heights are whole pixels: factors add up until they would change the smallest of `tracks` by at
 * least 1 px, and are then given out at once; until then the step is 1.
 */
export function heightStep(factor: number, tracks: readonly Track[]): number {
  pendingFactor *= factor;
  const smallest = Math.min(...tracks.map((t) => t.height ?? TRACK_H));
  if (Math.abs(Math.round(smallest * pendingFactor) - smallest) < 1) return 1;
  const step = pendingFactor;
  pendingFactor = 1;
  return step;
}

let lastSpinAt = -Infinity;
let headersTimer: ReturnType<typeof setTimeout> | undefined;

/** Track `index` (and the selected tracks with it) taller or shorter by `factor`; one undo step per spin. */
export function wheelTrackHeight(index: number, factor: number, now = performance.now()): void {
  const t = state.tracks[index];
  if (!t) return;
  const tracks = actOn(t);
  const step = heightStep(factor, tracks);
  if (step === 1) return;
  if (now - lastSpinAt > SPIN_GAP_MS) pushUndo();
  lastSpinAt = now;
  for (const track of tracks) setTrackHeight(track, (track.height ?? TRACK_H) * step);
  sizeHeaders();
  updateScrollExtent();
  redraw();
  clearTimeout(headersTimer);
  headersTimer = setTimeout(() => afterEdit({ tracks: true }), HEADERS_AFTER_MS);
}

/**
 * The wheel at (`x`, `y`) of the lanes, or of the header column (`overHeaders`: its rows line up
 * with the lanes; Ctrl zooms around the middle and nothing scrolls sideways).
 */
export function onLaneWheel(e: WheelEvent, x: number, y: number, overHeaders = false): void {
  // The page's own Ctrl+wheel zoom never runs over the editor.
  e.preventDefault();
  if (e.altKey) {
    const row = rowAt(y);
    if (row >= 0 && row < state.tracks.length) wheelTrackHeight(row, wheelFactor(e, HEIGHT_PER_NOTCH));
  } else if (e.ctrlKey || e.metaKey) {
    zoomBy(wheelFactor(e, ZOOM_PER_NOTCH), overHeaders ? laneSize().width / 2 : x);
  } else if (e.shiftKey) {
    const step = heightStep(wheelFactor(e, HEIGHT_PER_NOTCH), state.tracks);
    if (step !== 1) zoomTracks(step);
  } else if (!overHeaders && Math.abs(e.deltaX) > Math.abs(e.deltaY)) {
    setScrollX(editor.scrollX + deltaPx({ deltaX: e.deltaX, deltaY: 0, deltaMode: e.deltaMode }));
  } else {
    scrollVert(deltaPx(e));
  }
}

/** The wheel over the ruler: zoom around the mouse, whatever the modifiers. */
export function onRulerWheel(e: WheelEvent, x: number): void {
  e.preventDefault();
  zoomBy(wheelFactor(e, ZOOM_PER_NOTCH), x);
}
