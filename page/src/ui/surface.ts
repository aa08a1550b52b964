// Drawing surfaces: a canvas backed by device pixels and drawn in on-screen pixels, and the
// fonts and text widths its painters use.

export interface Surface {
  readonly ctx: CanvasRenderingContext2D;
  /** On-screen size in CSS pixels. */
  readonly width: number;
  readonly height: number;
}

/**
 * Sizes the canvas to its on-screen box times the display's scale factor, resizing its backing
 * store only when a dimension changed (a resize clears it and costs a new allocation), and sets
 * the transform so painters draw in on-screen pixels. Null while it has no box (hidden, detached).
 */
export function fitSurface(canvas: HTMLCanvasElement): Surface | null {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  if (width <= 0 || height <= 0) return null;
  const scale = window.devicePixelRatio || 1;
  const deviceW = Math.round(width * scale);
  const deviceH = Math.round(height * scale);
  if (canvas.width !== deviceW) canvas.width = deviceW;
  if (canvas.height !== deviceH) canvas.height = deviceH;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(deviceW / width, 0, 0, deviceH / height, 0, 0);
  return { ctx, width, height };
}

/** A line meant to be crisp: on a whole pixel plus a half, so a 1 px stroke fills one column. */
export function crisp(x: number): number {
  return Math.round(x) + 0.5;
}

// The page's own font stack, symbol fonts included, read once from the style sheet so canvas
// labels (◀ ↗ ↘ ♩) are drawn from the same fonts as the rest of the interface.
let sansStack: string | undefined;
const MONO_STACK = '"DejaVu Sans Mono", monospace';

function pageFonts(): string {
  sansStack ??= getComputedStyle(document.documentElement).fontFamily || 'sans-serif';
  return sansStack;
}

/** A canvas font of the page's stack: `weight` 400 or 600, `px` its size. */
export function uiFont(px: number, weight = 400): string {
  return `${weight} ${px}px ${pageFonts()}`;
}

/** The monospace face of time labels and values. */
export function monoFont(px: number): string {
  return `${px}px ${MONO_STACK}`;
}

// Widths of labels by font and text: flags and clip labels measure the same few texts every frame.
const widths = new Map<string, number>();
const MAX_WIDTHS = 4096;

/** The width of `text` in the context's current font. */
export function textWidth(ctx: CanvasRenderingContext2D, text: string): number {
  const key = `${ctx.font}\n${text}`;
  let width = widths.get(key);
  if (width === undefined) {
    if (widths.size >= MAX_WIDTHS) widths.clear();
    width = ctx.measureText(text).width;
    widths.set(key, width);
  }
  return width;
}

/** Widths measured before a font finished loading are wrong: measured again after it loads. */
export function forgetTextWidths(): void {
  widths.clear();
}
