// Painting one clip: body and header strip, the waveform as it will be heard (gain points, fades
// and crossfades included), the file's own beats, fades, the gain or pan line, the label, the
// outline, the group stripe and the fade handles.

import { PEAK_RATE } from '../audio/peaks';
import { keyInfo } from '../audio/musicalKey';
import { stretchPendingFor } from '../audio/stretchQueue';
import { clipBeatAt, clipSrcAt } from '../model/clipTiming';
import { curveFn } from '../model/curves';
import { editor } from '../model/editor';
import { clipEnvelope, envAt, type ClipEnvelope } from '../model/fades';
import { stripExt } from '../model/formats';
import { beatToX, gainLineY, panLineY, waveArea, xToBeat } from '../model/geometry';
import { groupColor } from '../model/groups';
import { clipGainAt, clipPanAt } from '../model/pointLists';
import { state, type Clip, type PointList, type Track } from '../model/project';
import type { Source } from '../model/source';
import { hasMap, matched, rateOf, srcBeatAt, srcTimeAtBeat } from '../model/sourceTiming';
import { bpmAt } from '../model/tempoMap';
import type { Beats, FileSec } from '../model/units';
import { hexA } from './colors';
import { fmtTempo } from './flags';
import { crisp, uiFont } from './surface';
import { CLIP_HEAD, view } from './view';

/** What a clip's lane tells its painting. */
export interface LanePaint {
  /** The track's colour, #rrggbb. */
  readonly color: string;
  readonly height: number;
  /** The track is not heard (muted, or another is soloed): the clip is drawn faded. */
  readonly silent: boolean;
}

const SILENT_ALPHA = 0.45;
const INK = '#0d0f13';
/** Fade handles show only on clips wider than this, */
const HANDLE_MIN_W = 16;
/** and source beats only this far apart. */
const BEAT_LINE_MIN_PX = 5;
const FADE_STEPS = 32;

export function drawClip(
  ctx: CanvasRenderingContext2D,
  c: Clip,
  track: Track,
  x0: number,
  x1: number,
  y: number,
  W: number,
  lane: LanePaint,
): void {
  const { color, height: L } = lane;
  const top = y + 3;
  const h = L - 7;
  const w = x1 - x0;
  const src = editor.sources.get(c.sourceId);
  const selected = editor.selection.has(c.id);
  const env = clipEnvelope(c);
  // What is on screen of the clip: painting is confined to it.
  const vx0 = Math.max(x0, -2);
  const vx1 = Math.min(x1, W + 2);

  ctx.save();
  ctx.beginPath();
  ctx.rect(vx0, top, vx1 - vx0, h);
  ctx.clip();

  if (lane.silent) ctx.globalAlpha = SILENT_ALPHA;
  ctx.fillStyle = hexA(color, selected ? 0.36 : 0.22);
  ctx.fillRect(vx0, top, vx1 - vx0, h);
  ctx.fillStyle = hexA(color, selected ? 1 : 0.75);
  ctx.fillRect(vx0, top, vx1 - vx0, CLIP_HEAD);
  const wave = waveArea(y, L);
  const mid = wave.top + wave.height / 2;
  if (src?.peaks) drawWaveform(ctx, c, env, src.peaks, x0, x1, W, wave.top, wave.height, color);
  else {
    ctx.font = uiFont(11);
    ctx.textBaseline = 'middle';
    ctx.fillStyle = src?.missing ? '#ff9a9a' : 'rgba(255,255,255,0.5)';
    ctx.fillText(
      src?.missing ? 'Audio file not found — open the folder that has it' : 'loading…',
      Math.max(x0, 0) + 6,
      mid,
    );
  }
  if (selected && src && !c.reverse && ((src.bpm ?? 0) > 0 || hasMap(src)))
    drawSourceBeats(ctx, c, src, x0, x1, W, top, h);
  ctx.globalAlpha = 1;

  drawFades(ctx, env, x0, x1, top, h);
  drawLine(ctx, c, selected, x0, x1, W, y, L);
  drawLabel(ctx, c, src, x0, top);

  if (selected) {
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 2;
    ctx.strokeRect(x0 + 1, top + 1, w - 2, h - 2);
  } else {
    ctx.strokeStyle = hexA(color, 0.9);
    ctx.lineWidth = 1;
    ctx.strokeRect(x0 + 0.5, top + 0.5, w - 1, h - 1);
  }
  if (c.group !== undefined) {
    ctx.fillStyle = groupColor(c.group);
    ctx.fillRect(x0 + 2, top + h - 5, w - 4, 3);
  }
  if ((selected || view.hoverClipId === c.id) && w > HANDLE_MIN_W) {
    const pxPerBeat = editor.pxPerBeat;
    drawHandle(ctx, Math.max(x0 + env.fi * pxPerBeat, x0 + 4), top + 1);
    drawHandle(ctx, Math.min(x1 - env.fo * pxPerBeat, x1 - 4), top + 1);
  }
  ctx.restore();
}

/**
 * One 1 px column per screen pixel: the largest peak of the file under the column, times the
 * clip's gain line and fade at its centre, so the picture is what will be heard.
 */
function drawWaveform(
  ctx: CanvasRenderingContext2D,
  c: Clip,
  env: ClipEnvelope,
  peaks: Float32Array,
  x0: number,
  x1: number,
  W: number,
  areaTop: number,
  areaH: number,
  color: string,
): void {
  const half = areaH / 2;
  const mid = areaTop + half;
  // A reversed clip plays its window back to front: each time is mirrored inside the window.
  const mirror = c.reverse ? 2 * c.offset + c.length : null;
  const fileTime = (x: number): FileSec => {
    const t = clipSrcAt(c, xToBeat(x));
    return mirror === null ? t : mirror - t;
  };
  const from = Math.max(Math.floor(x0), 0);
  const to = Math.min(Math.ceil(x1), W);
  ctx.fillStyle = hexA(color, 0.95);
  ctx.beginPath();
  let t = fileTime(from);
  for (let x = from; x < to; x++) {
    const next = fileTime(x + 1);
    const i0 = Math.floor(Math.min(t, next) * PEAK_RATE);
    const i1 = Math.max(i0 + 1, Math.floor(Math.max(t, next) * PEAK_RATE));
    let m = 0;
    for (let i = Math.max(0, i0), end = Math.min(i1, peaks.length); i < end; i++) if (peaks[i]! > m) m = peaks[i]!;
    t = next;
    if (m === 0) continue;
    const b = xToBeat(x + 0.5);
    const a = Math.min(1, m * clipGainAt(c, b) * envAt(c, env, b)) * half;
    ctx.rect(x, mid - a, 1, Math.max(1, 2 * a));
  }
  ctx.fill();
}

/** The file's own beats on a selected clip, bar lines brighter; and its first manual mark. */
function drawSourceBeats(
  ctx: CanvasRenderingContext2D,
  c: Clip,
  src: Source,
  x0: number,
  x1: number,
  W: number,
  top: number,
  h: number,
): void {
  const xOfBeat = (k: number) => beatToX(clipBeatAt(c, srcTimeAtBeat(src, k)));
  const visStart = clipSrcAt(c, xToBeat(Math.max(x0, 0)));
  const visEnd = clipSrcAt(c, xToBeat(Math.min(x1, W)));
  const perBar = state.beatsPerBar;
  ctx.fillStyle = 'rgba(255,216,79,0.95)';
  let k = Math.ceil(srcBeatAt(src, visStart) - 1e-9);
  let prevX = xOfBeat(k - 1);
  const lineTop = top + CLIP_HEAD;
  for (; srcTimeAtBeat(src, k) <= visEnd; k++) {
    const x = xOfBeat(k);
    if (x - prevX >= BEAT_LINE_MIN_PX) {
      ctx.fillStyle = k % perBar === 0 ? 'rgba(255,216,79,0.95)' : 'rgba(255,216,79,0.45)';
      ctx.fillRect(Math.round(x), lineTop, 1, top + h - lineTop);
    }
    prevX = x;
  }
  if (src.markA != null) {
    ctx.fillStyle = '#4fe0d0';
    ctx.fillRect(Math.round(beatToX(clipBeatAt(c, src.markA))) - 1, lineTop, 2, top + h - lineTop);
  }
}

/** The fades as curves, the faded-away volume above them shaded. */
function drawFades(ctx: CanvasRenderingContext2D, env: ClipEnvelope, x0: number, x1: number, top: number, h: number) {
  const pxPerBeat = editor.pxPerBeat;
  const bottom = top + h;
  const headBottom = top + CLIP_HEAD;
  const fade = (from: number, width: number, shape: (p: number) => number) => {
    const points: Array<[number, number]> = [];
    for (let i = 0; i <= FADE_STEPS; i++) {
      const p = i / FADE_STEPS;
      points.push([from + p * width, bottom - shape(p) * (bottom - headBottom)]);
    }
    ctx.beginPath();
    ctx.moveTo(from, headBottom);
    for (const [x, y] of points) ctx.lineTo(x, y);
    ctx.lineTo(from + width, headBottom);
    ctx.closePath();
    ctx.fillStyle = 'rgba(0,0,0,0.42)';
    ctx.fill();
    ctx.beginPath();
    points.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.strokeStyle = 'rgba(255,255,255,0.85)';
    ctx.lineWidth = 1.5;
    ctx.stroke();
  };
  if (env.fi > 0) {
    const shape = curveFn(env.inCurve);
    fade(x0, env.fi * pxPerBeat, shape);
  }
  if (env.fo > 0) {
    const shape = curveFn(env.outCurve);
    fade(x1 - env.fo * pxPerBeat, env.fo * pxPerBeat, (p) => shape(1 - p));
  }
}

/** The gain line, or the pan line in pan view, through its corners only, with its points. */
function drawLine(
  ctx: CanvasRenderingContext2D,
  c: Clip,
  selected: boolean,
  x0: number,
  x1: number,
  W: number,
  y: number,
  L: number,
): void {
  const pan = editor.clipPanView;
  const wave = waveArea(y, L);
  const left = Math.max(x0, -2);
  const right = Math.min(x1, W + 2);
  ctx.font = uiFont(9, 600);
  ctx.textBaseline = 'alphabetic';
  const labelX = Math.max(x0, 0) + 4;
  if (pan) {
    dashedLevel(ctx, left, right, panLineY(y, 0, L), 'rgba(255,255,255,0.25)');
    ctx.fillStyle = 'rgba(255,255,255,0.7)';
    ctx.fillText('L', labelX, wave.top + 8);
    ctx.fillText('R', labelX, wave.top + wave.height - 1);
  } else if (selected) {
    const unity = gainLineY(y, 1, L);
    dashedLevel(ctx, left, right, unity, 'rgba(255,255,255,0.3)');
    ctx.fillStyle = 'rgba(255,255,255,0.3)';
    ctx.fillText('+12', labelX, wave.top + 8);
    ctx.fillText('0 dB', labelX, unity - 2);
  }

  const pts: PointList = (pan ? c.panPts : c.gainPts) ?? [];
  const yAt = (b: Beats) => (pan ? panLineY(y, clipPanAt(c, b), L) : gainLineY(y, clipGainAt(c, b), L));
  const shaped = pts.length > 0 || (pan ? (c.pan ?? 0) !== 0 : Math.abs(c.gain - 1) > 0.001);
  const bLeft = xToBeat(left);
  const bRight = xToBeat(right);
  ctx.beginPath();
  ctx.moveTo(left, yAt(bLeft));
  for (const p of pts) {
    const b = c.startBeat + p.r;
    if (b > bLeft && b < bRight) ctx.lineTo(beatToX(b), yAt(b));
  }
  ctx.lineTo(right, yAt(bRight));
  ctx.strokeStyle = pan ? '#4fb3ff' : 'rgba(255,255,255,0.9)';
  ctx.lineWidth = shaped ? 2 : 1.25;
  ctx.stroke();

  ctx.fillStyle = pan ? '#4fb3ff' : '#ffffff';
  ctx.strokeStyle = INK;
  ctx.lineWidth = 1.5;
  for (const p of pts) {
    const x = beatToX(c.startBeat + p.r);
    if (x < x0 - 1 || x > x1 + 1) continue;
    ctx.beginPath();
    ctx.arc(x, yAt(c.startBeat + p.r), 4, 0, 2 * Math.PI);
    ctx.fill();
    ctx.stroke();
  }
}

function dashedLevel(ctx: CanvasRenderingContext2D, left: number, right: number, y: number, color: string): void {
  ctx.save();
  ctx.setLineDash([3, 4]);
  ctx.strokeStyle = color;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(left, crisp(y));
  ctx.lineTo(right, crisp(y));
  ctx.stroke();
  ctx.restore();
}

/** A clip's label: its name, then its rate (tempos as on the flags), key, pitch and direction. */
export function clipLabel(c: Clip, src: Source | undefined): string {
  const parts = [src ? stripExt(src.name) : '(missing)'];
  if (src && matched(src)) {
    const labelBeat = Math.max(c.startBeat, xToBeat(0));
    const rate = rateOf(src, labelBeat);
    if (Math.abs(rate - 1) > 0.0001) {
      const pending = stretchPendingFor(src) ? ' …' : '';
      parts.push(`${fmtTempo(src.bpm)}→${fmtTempo(bpmAt(labelBeat))} BPM (${(rate * 100).toFixed(1)}%)${pending}`);
    }
  }
  const key = keyInfo(src?.key, c.pitch ?? 0);
  if (key) parts.push(`${key.camelot} ${key.name}`);
  if (c.pitch) parts.push(`${c.pitch > 0 ? '+' : ''}${c.pitch} st`);
  if (c.reverse) parts.push('◀ reversed');
  return parts.join('  ·  ');
}

function drawLabel(ctx: CanvasRenderingContext2D, c: Clip, src: Source | undefined, x0: number, top: number): void {
  ctx.font = uiFont(11, 600);
  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = INK;
  // A label wider than the clip is cut by the clip box.
  ctx.fillText(clipLabel(c, src), Math.max(x0, 0) + 5, top + 12);
}

function drawHandle(ctx: CanvasRenderingContext2D, cx: number, top: number): void {
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(Math.round(cx) - 4, top, 8, 8);
  ctx.strokeStyle = INK;
  ctx.lineWidth = 1;
  ctx.strokeRect(Math.round(cx) - 3.5, top + 0.5, 7, 7);
}
