// The timeline's view state beyond the saved zoom and scroll (those are the editor's `pxPerBeat`,
// `scrollX`, `scrollY`): what the mouse is over, the outlines of pending drops and moves, the
// current drag, and whether the surfaces need repainting. It lives only while the page runs.

import type { Drag } from './dragRecord';
import type { Beats } from '../model/units';

/** Height of a clip's coloured header strip. */
export const CLIP_HEAD = 16;
/** Width of a clip's trim zone at either end. */
export const EDGE_PX = 7;
/** Height of each flag row on the ruler, */
export const ROW_H = 16;
/** and of both (markers row, then tempo row). */
export const FLAGS_H = 2 * ROW_H;
/** The ruler strip, its 1 px bottom border included (the style sheet's `--ruler-h`). */
export const RULER_H = 76;

export interface Hover {
  x: number;
  y: number;
  /** Alt was held: the split preview is unsnapped. */
  alt: boolean;
}

export interface DropGhost {
  beat: Beats;
  row: number;
  beats: Beats;
}

export const view = {
  /** The timeline and ruler need repainting. */
  dirty: true,
  /** The last mouse position over the timeline; null once the mouse left. */
  hover: null as Hover | null,
  /** The clip under the mouse: its fade handles are drawn. */
  hoverClipId: null as string | null,
  /** The track whose bottom edge is under the mouse, −1 for none. */
  resizeHover: -1,
  /** The outline of a pending drop. */
  dropGhost: null as DropGhost | null,
  /** The drop line's y while a track header is dragged. */
  trackMoveLine: null as number | null,
  /** The current mouse drag: its marquee is drawn, and auto-scroll waits while it exists. */
  drag: null as Drag | null,
};

/** Asks for a repaint of the timeline and ruler on the next display frame. */
export function redraw(): void {
  view.dirty = true;
}
