// The part of a song the beat mapper's zoomed waveform shows: where it starts and how many
// seconds it spans, moved by the bar buttons, the zoom buttons, the wheel and the play position.

export interface BmView {
  readonly start: number;
  readonly span: number;
}

/** The narrowest view. */
export const MIN_SPAN = 0.25;
/** One press of − or +. */
export const ZOOM_STEP = 1.5;
/** One wheel turn down widens by this, one up narrows by its inverse (× 0.8). */
const WHEEL_ZOOM = 1.25;
/** Pixels per wheel line, for wheels that report lines rather than pixels. */
const LINE_PX = 16;

function clampStart(start: number, span: number, duration: number): number {
  return Math.max(0, Math.min(start, duration - span));
}

export function zoomedSpan(span: number, factor: number, duration: number): number {
  return Math.min(duration, Math.max(MIN_SPAN, span * factor));
}

/** The view centred on `t`, within the file. */
export function viewAround(t: number, span: number, duration: number): BmView {
  return { start: clampStart(t - span / 2, span, duration), span };
}

/** Where the cursor goes when the view is moved there: a tenth into it. */
export function cursorIn(view: BmView): number {
  return view.start + view.span * 0.1;
}

/** While playing, the view jumps ahead once the play position passes 90 % of it or lies before it. */
export function followPosition(view: BmView, position: number, duration: number): BmView {
  if (position >= view.start && position <= view.start + view.span * 0.9) return view;
  return { start: clampStart(position - view.span * 0.1, view.span, duration), span: view.span };
}

export interface WheelTurn {
  readonly deltaX: number;
  readonly deltaY: number;
  /** 0 pixels, 1 lines, 2 pages (WheelEvent.deltaMode). */
  readonly deltaMode: number;
  readonly shiftKey: boolean;
}

/**
 * A wheel turn over the waveform, `x` pixels into its `width`: it zooms around the time under the
 * pointer; with Shift, or turned more sideways than up and down, it scrolls. Linux sends a
 * Shift+wheel sideways, so the larger of the two deltas is the turn.
 */
export function wheelView(view: BmView, turn: WheelTurn, x: number, width: number, duration: number): BmView {
  const unit = turn.deltaMode === 1 ? LINE_PX : turn.deltaMode === 2 ? width : 1;
  const sideways = Math.abs(turn.deltaX) > Math.abs(turn.deltaY);
  const delta = (sideways ? turn.deltaX : turn.deltaY) * unit;
  if (delta === 0) return view;
  if (turn.shiftKey || sideways) {
    return { start: clampStart(view.start + (delta / width) * view.span, view.span, duration), span: view.span };
  }
  const at = view.start + (x / width) * view.span;
  const span = zoomedSpan(view.span, delta > 0 ? WHEEL_ZOOM : 1 / WHEEL_ZOOM, duration);
  return { start: clampStart(at - (x / width) * span, span, duration), span };
}
