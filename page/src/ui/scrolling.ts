// Scrolling the lanes: the scrollable size, the two scroll bars (each shorter than the lanes by
// its two zoom buttons, so positions are scaled both ways), and the header column, which follows
// the vertical scroll and takes each lane's height.

import { editor } from '../model/editor';
import { contentEnd } from '../model/extent';
import { trackH, trackIndex, trackTop } from '../model/geometry';
import { state } from '../model/project';
import { redraw } from './view';

/** Empty room below the last track, for dropping onto a new one. */
export const ROOM_BELOW = 120;
/** Room after the last clip's end. */
const BEATS_AFTER = 64;
export const MIN_PX_PER_BEAT = 1.5;
export const MAX_PX_PER_BEAT = 600;
const DEFAULT_PX_PER_BEAT = 24;

/** The lanes' on-screen size, kept by a resize observer. */
const lanes = { width: 0, height: 0 };

export function laneSize(): Readonly<{ width: number; height: number }> {
  return lanes;
}

/**
 * Keeps the view values in range whatever set them (an opened file, a restored autosave): a zoom
 * of −1 or 1e-9 pixels per beat would make the grid's loop run for ever.
 */
export function settleView(): void {
  const ppb = editor.pxPerBeat;
  editor.pxPerBeat = Number.isFinite(ppb)
    ? Math.min(MAX_PX_PER_BEAT, Math.max(MIN_PX_PER_BEAT, ppb))
    : DEFAULT_PX_PER_BEAT;
  if (!(editor.scrollX >= 0 && Number.isFinite(editor.scrollX))) editor.scrollX = 0;
  if (!(editor.scrollY >= 0 && Number.isFinite(editor.scrollY))) editor.scrollY = 0;
}

/** The horizontal scroll size for a view `W` wide: past the last clip, and never short of the view. */
export function hScrollExtent(W: number): number {
  return Math.max((contentEnd() + BEATS_AFTER) * editor.pxPerBeat, editor.scrollX + W, 2 * W);
}

/** The bottom of the last track. */
export function contentHeight(): number {
  return trackTop(state.tracks.length);
}

/** The vertical scroll size for a view `H` high. */
export function vScrollExtent(H: number): number {
  return Math.max(contentHeight() + ROOM_BELOW, H);
}

/** The farthest `scrollY` for a view `H` high. */
export function maxScrollY(H: number): number {
  return vScrollExtent(H) - H;
}

/** The scroll bars and the header column, once installed. */
interface Bars {
  readonly headers: HTMLElement | null;
  readonly h: HTMLElement;
  readonly hSize: HTMLElement;
  readonly v: HTMLElement;
  readonly vSize: HTMLElement;
}
let bars: Bars | null = null;
/** Where the page itself last put each bar, so the scroll events of those moves are not fed back. */
let placedLeft = -1;
let placedTop = -1;

/** Lane pixels per pixel of a bar: the bars are shorter than the lanes by their zoom buttons. */
function hScale(): number {
  return bars && bars.h.clientWidth > 0 ? lanes.width / bars.h.clientWidth : 1;
}

/** Lane pixels per pixel of the vertical bar, both ways. */
export function vScale(): number {
  return bars && bars.v.clientHeight > 0 ? lanes.height / bars.v.clientHeight : 1;
}

/** Recomputes the scrollable size; after edits, zoom, track resizes and resizes of the lanes. */
export function updateScrollExtent(): void {
  settleView();
  editor.scrollY = Math.min(editor.scrollY, maxScrollY(lanes.height));
  if (bars) bars.vSize.style.height = `${vScrollExtent(lanes.height) / vScale()}px`;
  syncHScroll();
  syncVScroll();
}

/** Moves the horizontal bar to `scrollX` (growing its size when needed) and repaints. */
export function syncHScroll(): void {
  if (bars) {
    bars.hSize.style.width = `${hScrollExtent(lanes.width) / hScale()}px`;
    bars.h.scrollLeft = editor.scrollX / hScale();
    placedLeft = bars.h.scrollLeft;
  }
  redraw();
}

/** Moves the vertical bar and the header column to `scrollY`. */
export function syncVScroll(): void {
  if (!bars) return;
  bars.v.scrollTop = editor.scrollY / vScale();
  placedTop = bars.v.scrollTop;
  if (bars.headers) bars.headers.scrollTop = editor.scrollY;
}

export function setScrollX(x: number): void {
  editor.scrollX = Math.max(0, x);
  syncHScroll();
}

/** Scrolls the lanes by `dy` pixels. */
export function scrollVert(dy: number): void {
  editor.scrollY = Math.min(maxScrollY(lanes.height), Math.max(0, editor.scrollY + dy));
  syncVScroll();
  redraw();
}

/**
 * Gives each track header its lane's height without rebuilding the column (used while a track is
 * resized). Headers name their track with `data-track-id`.
 */
export function sizeHeaders(): void {
  const headers = bars?.headers;
  if (!headers) return;
  for (const el of headers.querySelectorAll<HTMLElement>('[data-track-id]')) {
    const row = trackIndex(el.dataset.trackId);
    if (row >= 0) el.style.height = `${trackH(row)}px`;
  }
  headers.scrollTop = editor.scrollY;
}

/** Connects the scroll bars and watches the lanes' size; returns the disconnection. */
export function installScrolling(laneWrap: HTMLElement): () => void {
  const found = {
    h: document.getElementById('hScroll'),
    hSize: document.getElementById('hScrollSize'),
    v: document.getElementById('vScroll'),
    vSize: document.getElementById('vScrollSize'),
  };
  if (!found.h || !found.hSize || !found.v || !found.vSize)
    throw new Error('The scroll bars are missing from the page');
  const own: Bars = {
    headers: document.getElementById('headers'),
    h: found.h,
    hSize: found.hSize,
    v: found.v,
    vSize: found.vSize,
  };
  bars = own;

  const onH = () => {
    if (own.h.scrollLeft === placedLeft) return;
    editor.scrollX = own.h.scrollLeft * hScale();
    placedLeft = own.h.scrollLeft;
    redraw();
  };
  const onV = () => {
    if (own.v.scrollTop === placedTop) return;
    editor.scrollY = Math.min(maxScrollY(lanes.height), own.v.scrollTop * vScale());
    placedTop = own.v.scrollTop;
    if (own.headers) own.headers.scrollTop = editor.scrollY;
    redraw();
  };
  own.h.addEventListener('scroll', onH);
  own.v.addEventListener('scroll', onV);

  const observer = new ResizeObserver(() => {
    lanes.width = laneWrap.clientWidth;
    lanes.height = laneWrap.clientHeight;
    updateScrollExtent();
  });
  observer.observe(laneWrap);
  observer.observe(own.h);
  observer.observe(own.v);
  lanes.width = laneWrap.clientWidth;
  lanes.height = laneWrap.clientHeight;

  return () => {
    observer.disconnect();
    own.h.removeEventListener('scroll', onH);
    own.v.removeEventListener('scroll', onV);
    if (bars === own) bars = null;
  };
}
