// The note editor's surface: note rows with their names, the pitch line as it will sound, the
// note bars, and the gestures on them (drag a note, drag the background to scroll, double-click,
// wheel zoom). What the gestures do to the notes lives in noteEdits.ts.

import { fitSurface, uiFont, type Surface } from '../ui/surface';
import {
  barOf,
  dragShift,
  exactShift,
  MARGIN,
  noteAt,
  noteLabel,
  noteName,
  pitchLine,
  scrollBy,
  semiOf,
  setShift,
  shiftOf,
  yOf,
  zoomAt,
  type NoteView,
  type Size,
} from './noteEdits';

const BLACK_KEYS = new Set([1, 3, 6, 8, 10]);

/** Draws the whole surface for `v`. */
export function drawNotes(ctx: CanvasRenderingContext2D, v: NoteView, size: Size): void {
  const { width: W, height: H } = size;
  ctx.fillStyle = '#12141a';
  ctx.fillRect(0, 0, W, H);
  const semi = semiOf(v, size);
  ctx.font = uiFont(10);
  for (let m = Math.floor(v.lo); m <= Math.ceil(v.hi); m++) {
    const black = BLACK_KEYS.has(((m % 12) + 12) % 12);
    const top = yOf(v, size, m + 0.5);
    const bottom = yOf(v, size, m - 0.5);
    ctx.fillStyle = black ? '#171a21' : '#1c2029';
    ctx.fillRect(MARGIN, top, W - MARGIN, bottom - top);
    const isC = m % 12 === 0;
    if (isC) {
      ctx.fillStyle = '#2c3240';
      ctx.fillRect(MARGIN, Math.round(bottom) - 1, W - MARGIN, 1);
    }
    if (semi >= 9 || isC) {
      ctx.fillStyle = black ? '#5c6577' : '#8b94a7';
      ctx.fillText(noteName(m), 6, yOf(v, size, m) + 3);
    }
  }

  ctx.strokeStyle = 'rgba(200, 210, 230, 0.55)';
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  for (const run of pitchLine(v, size)) {
    ctx.moveTo(run[0]!, run[1]!);
    for (let i = 2; i < run.length; i += 2) ctx.lineTo(run[i]!, run[i + 1]!);
  }
  ctx.stroke();

  ctx.font = uiFont(10, 600);
  v.notes.forEach((n, i) => {
    if (n.e < v.v0 || n.s > v.v1) return;
    const bar = barOf(v, size, i);
    const moved = v.shift.has(i);
    ctx.fillStyle = moved ? 'rgba(79, 224, 208, 0.85)' : 'rgba(255, 179, 71, 0.8)';
    ctx.beginPath();
    ctx.roundRect(bar.x, bar.cy - bar.h / 2, bar.w, bar.h, 3);
    ctx.fill();
    if (bar.w > 34 && bar.h >= 10) {
      ctx.fillStyle = '#0d0f13';
      ctx.fillText(noteLabel(n.note + shiftOf(v, i)), bar.x + 4, bar.cy + 3.5, bar.w - 8);
    }
  });
}

type Press =
  | { readonly kind: 'note'; readonly i: number; readonly y: number; readonly atPress: number }
  | { readonly kind: 'scroll'; readonly x: number; readonly v0: number };

export interface NoteCanvas {
  readonly canvas: HTMLCanvasElement;
  draw(): void;
  /** Stops following the canvas's size. */
  dispose(): void;
}

/** The surface `neCanvas` over the view that `current` answers (null while nothing is loaded). */
export function noteCanvas(current: () => NoteView | null): NoteCanvas {
  const canvas = document.createElement('canvas');
  canvas.id = 'neCanvas';
  let surface: Surface | null = null;
  const draw = () => {
    surface = fitSurface(canvas);
    const v = current();
    if (!surface) return;
    if (v) drawNotes(surface.ctx, v, surface);
    else {
      surface.ctx.fillStyle = '#12141a';
      surface.ctx.fillRect(0, 0, surface.width, surface.height);
    }
  };
  const resized = new ResizeObserver(draw);
  resized.observe(canvas);

  let press: Press | null = null;
  const at = (event: MouseEvent) => {
    const box = canvas.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };
  const size = (): Size => surface ?? { width: canvas.clientWidth, height: canvas.clientHeight };

  canvas.addEventListener('pointerdown', (event) => {
    const v = current();
    if (!v || event.button !== 0) return;
    const { x, y } = at(event);
    const i = noteAt(v, size(), x, y);
    press = i >= 0 ? { kind: 'note', i, y, atPress: shiftOf(v, i) } : { kind: 'scroll', x, v0: v.v0 };
    canvas.setPointerCapture(event.pointerId);
    if (press.kind === 'scroll') canvas.style.cursor = 'grabbing';
  });
  canvas.addEventListener('pointermove', (event) => {
    const v = current();
    if (!v) return;
    const { x, y } = at(event);
    if (!press) {
      canvas.style.cursor = noteAt(v, size(), x, y) >= 0 ? 'ns-resize' : 'grab';
      return;
    }
    if (press.kind === 'note') {
      const dy = (press.y - y) / semiOf(v, size());
      setShift(v, press.i, dragShift(v.notes[press.i]!.note, press.atPress, dy, event.altKey));
    } else {
      const frames = ((press.x - x) / (size().width - MARGIN)) * (v.v1 - v.v0);
      scrollBy(v, press.v0 + frames - v.v0);
    }
    draw();
  });
  const release = () => {
    press = null;
    canvas.style.cursor = '';
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('dblclick', (event) => {
    const v = current();
    if (!v) return;
    const { x, y } = at(event);
    const i = noteAt(v, size(), x, y);
    if (i < 0) return;
    setShift(v, i, exactShift(v.notes[i]!.note, shiftOf(v, i)));
    draw();
  });
  canvas.addEventListener(
    'wheel',
    (event) => {
      const v = current();
      if (!v || event.deltaY === 0) return;
      event.preventDefault();
      zoomAt(v, size(), at(event).x, event.deltaY);
      draw();
    },
    { passive: false },
  );
  return { canvas, draw, dispose: () => resized.disconnect() };
}
