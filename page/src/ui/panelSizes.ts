// The header column's width and the bottom panel's height, dragged by their handles and kept in
// the settings store. Each is one CSS variable on the root, which the window's grid reads, so the
// lanes, the scroll extent and the timeline follow as it changes.

import { readSetting, removeSetting, writeSetting } from '../model/settingsStore';

export const HEADER_W = { min: 200, max: 560, initial: 270, key: 'kalvoren:headerW', css: '--header-w' } as const;
export const BOTTOM_H = { min: 110, initial: 280, key: 'kalvoren:bottomH', css: '--bottom-h' } as const;
/** The bottom panel leaves the window at least this much for the bars and the arranger. */
const ABOVE_BOTTOM = 260;

export function clampHeaderWidth(px: number): number {
  return Math.min(HEADER_W.max, Math.max(HEADER_W.min, Math.round(px)));
}

export function clampBottomHeight(px: number, windowHeight: number): number {
  const max = Math.max(BOTTOM_H.min, windowHeight - ABOVE_BOTTOM);
  return Math.min(max, Math.max(BOTTOM_H.min, Math.round(px)));
}

/** A stored size, or null when absent or not a number. */
function storedSize(key: string): number | null {
  const text = readSetting(key);
  const px = text === null ? NaN : Number(text);
  return text !== null && text.trim() !== '' && Number.isFinite(px) ? px : null;
}

function setSize(css: string, px: number): void {
  document.documentElement.style.setProperty(css, `${px}px`);
}

export function headerWidth(): number {
  return parseFloat(getComputedStyle(document.documentElement).getPropertyValue(HEADER_W.css)) || HEADER_W.initial;
}

export function bottomHeight(): number {
  return parseFloat(getComputedStyle(document.documentElement).getPropertyValue(BOTTOM_H.css)) || BOTTOM_H.initial;
}

/**
 * A drag on `handle`: `size(from, dx, dy)` gets the size at the press (`measure`) and the
 * pointer's movement since, and sets the size; `store` runs on a release after a movement.
 */
function dragSize(
  handle: HTMLElement,
  measure: () => number,
  size: (from: number, dx: number, dy: number) => void,
  store: () => void,
): void {
  handle.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    handle.setPointerCapture(event.pointerId);
    const { clientX: x0, clientY: y0 } = event;
    const from = measure();
    let moved = false;
    const move = (e: PointerEvent) => {
      moved ||= e.clientX !== x0 || e.clientY !== y0;
      size(from, e.clientX - x0, e.clientY - y0);
    };
    const release = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', release);
      handle.removeEventListener('pointercancel', release);
      if (moved) store();
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', release);
    handle.addEventListener('pointercancel', release);
  });
}

/** Applies the stored sizes and connects both handles. */
export function setUpPanelSizes(headerHandle: HTMLElement, splitter: HTMLElement): void {
  setSize(HEADER_W.css, clampHeaderWidth(storedSize(HEADER_W.key) ?? HEADER_W.initial));
  setSize(BOTTOM_H.css, clampBottomHeight(storedSize(BOTTOM_H.key) ?? BOTTOM_H.initial, innerHeight));

  headerHandle.title = 'Drag to make the track headers wider or narrower · double-click to reset';
  dragSize(
    headerHandle,
    headerWidth,
    (from, dx) => setSize(HEADER_W.css, clampHeaderWidth(from + dx)),
    // A store that refuses simply does not remember.
    () => writeSetting(HEADER_W.key, String(headerWidth())),
  );
  headerHandle.addEventListener('dblclick', () => {
    setSize(HEADER_W.css, HEADER_W.initial);
    removeSetting(HEADER_W.key);
  });

  splitter.title = 'Drag to resize the library';
  dragSize(
    splitter,
    bottomHeight,
    (from, _, dy) => setSize(BOTTOM_H.css, clampBottomHeight(from - dy, innerHeight)),
    () => writeSetting(BOTTOM_H.key, String(bottomHeight())),
  );
}
