// Horizontal zoom: pixels per beat, keeping the beat under an anchor in place.

import { editor } from '../model/editor';
import { xToBeat } from '../model/geometry';
import { laneSize, MAX_PX_PER_BEAT, MIN_PX_PER_BEAT, updateScrollExtent } from './scrolling';

/** The zoom buttons' and keys' step. */
export const ZOOM_STEP = 1.4;

/** Zooms to `ppb` pixels per beat, the beat under `anchorX` (default: the middle) staying put. */
export function setZoom(ppb: number, anchorX = laneSize().width / 2): void {
  const b = xToBeat(anchorX);
  editor.pxPerBeat = Math.min(MAX_PX_PER_BEAT, Math.max(MIN_PX_PER_BEAT, ppb));
  editor.scrollX = Math.max(0, b * editor.pxPerBeat - anchorX);
  updateScrollExtent();
}

/** Zooms by a factor (a zoom step, a wheel turn) around `anchorX`. */
export function zoomBy(factor: number, anchorX?: number): void {
  setZoom(editor.pxPerBeat * factor, anchorX);
}
