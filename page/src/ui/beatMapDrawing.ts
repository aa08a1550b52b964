// Drawing the beat mapper: the zoomed waveform with the map's beat and bar lines, and the strip
// of the whole song with the anchors, the visible window and, for a drifting map, its tempos.
// Both draw in CSS pixels on a context already scaled for the display's pixel ratio.

import type { DecodedAudio } from '../audio/decodedAudio';
import { bmBeatAt, bmTimeAt, pairTempos, type Anchors } from '../model/beatMapper';
import type { BmView } from '../model/beatMapView';
import { fmtTime } from '../model/formats';

/** What the two pictures show. */
export interface BmPicture {
  readonly anchors: Anchors;
  readonly guess: number;
  readonly beatsPerBar: number;
  readonly view: BmView;
  readonly cursor: number;
  /** The play position while the preview plays. */
  readonly playing: number | null;
  /** The bar line under the pointer or being dragged. */
  readonly hotBeat: number | null;
  readonly duration: number;
}

/** At most this many samples (or summary blocks) are read for one column of the waveform. */
const SAMPLES_PER_COLUMN = 400;
/** Samples per block of the summary that wide columns read instead of the samples. */
const BLOCK = 256;

const BAR = 'rgb(255 150 40 / 70%)';
const BAR_BRIGHT = 'rgb(255 170 60)';
const BEAT = 'rgb(255 255 255 / 18%)';
const WAVE = 'rgb(120 170 230 / 80%)';
const ANCHOR = 'rgb(40 200 190)';

/**
 * A song's waveform: the mean of its first two channels (the only one of a mono file), and the
 * lowest and highest of it per block of `BLOCK` samples. A column of a wide view reads the blocks:
 * reading samples far apart across a long song misses its peaks and, a cache miss each, takes
 * longer than a display frame.
 */
export interface Waveform {
  readonly audio: DecodedAudio;
  /** Low and high of each block, in pairs. */
  readonly blocks: Float32Array;
}

export function waveformOf(audio: DecodedAudio): Waveform {
  const left = audio.getChannelData(0);
  const right = audio.numberOfChannels > 1 ? audio.getChannelData(1) : left;
  const blocks = new Float32Array(Math.ceil(audio.length / BLOCK) * 2);
  for (let b = 0; b < blocks.length / 2; b++) {
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = b * BLOCK; i < Math.min(audio.length, (b + 1) * BLOCK); i++) {
      const v = (left[i]! + right[i]!) / 2;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    blocks[b * 2] = lo;
    blocks[b * 2 + 1] = hi;
  }
  return { audio, blocks };
}

/**
 * The lowest and highest value of the waveform over seconds `t0` … `t1`, reading at most
 * `SAMPLES_PER_COLUMN` samples, or summary blocks where the column spans many of them.
 */
export function columnRange({ audio, blocks }: Waveform, t0: number, t1: number): [number, number] {
  const a = Math.max(0, Math.floor(t0 * audio.sampleRate));
  const b = Math.min(audio.length, Math.ceil(t1 * audio.sampleRate));
  if (b <= a) return [0, 0];
  let lo = Infinity;
  let hi = -Infinity;
  if (b - a > BLOCK * 4) {
    const first = Math.floor(a / BLOCK);
    const end = Math.ceil(b / BLOCK);
    const stride = Math.max(1, Math.floor((end - first) / SAMPLES_PER_COLUMN));
    for (let k = first; k < end; k += stride) {
      lo = Math.min(lo, blocks[k * 2]!);
      hi = Math.max(hi, blocks[k * 2 + 1]!);
    }
    return [lo, hi];
  }
  const left = audio.getChannelData(0);
  const right = audio.numberOfChannels > 1 ? audio.getChannelData(1) : left;
  const stride = Math.max(1, Math.floor((b - a) / SAMPLES_PER_COLUMN));
  for (let i = a; i < b; i += stride) {
    const v = (left[i]! + right[i]!) / 2;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  return [lo, hi];
}

function drawWave(ctx: CanvasRenderingContext2D, wave: Waveform, w: number, h: number, start: number, span: number) {
  ctx.fillStyle = WAVE;
  const mid = h / 2;
  for (let x = 0; x < w; x++) {
    const [lo, hi] = columnRange(wave, start + (x / w) * span, start + ((x + 1) / w) * span);
    ctx.fillRect(x, mid - hi * mid, 1, Math.max(1, (hi - lo) * mid));
  }
}

function vline(ctx: CanvasRenderingContext2D, x: number, h: number, color: string, width: number): void {
  ctx.fillStyle = color;
  ctx.fillRect(Math.round(x - width / 2), 0, width, h);
}

/** The bar's label: "Bar 1" on the downbeat, negative numbers alone before it. */
export function barLabel(beat: number, beatsPerBar: number): string {
  const bar = beat / beatsPerBar;
  return bar < 0 ? String(bar) : `Bar ${bar + 1}`;
}

export function drawZoom(ctx: CanvasRenderingContext2D, w: number, h: number, wave: Waveform, pic: BmPicture) {
  const { start, span } = pic.view;
  const xOf = (t: number) => ((t - start) / span) * w;
  ctx.clearRect(0, 0, w, h);
  drawWave(ctx, wave, w, h, start, span);
  const first = Math.floor(bmBeatAt(pic.anchors, pic.guess, start)) - 1;
  const last = Math.ceil(bmBeatAt(pic.anchors, pic.guess, start + span)) + 1;
  const anchored = new Set(pic.anchors.map((a) => a.beat));
  ctx.font = '11px sans-serif';
  ctx.textBaseline = 'top';
  // Thousands of beats in a wide view would be a grey wash: then the bars alone are drawn.
  const everyBeat = last - first < w / 3;
  for (let k = first; k <= last; k++) {
    const bar = k % pic.beatsPerBar === 0;
    if (!bar && !everyBeat) continue;
    const x = xOf(bmTimeAt(pic.anchors, pic.guess, k));
    if (x < -2 || x > w + 2) continue;
    if (!bar) {
      vline(ctx, x, h, BEAT, 1);
      continue;
    }
    const hot = pic.hotBeat === k;
    vline(ctx, x, h, hot || anchored.has(k) ? BAR_BRIGHT : BAR, hot ? 3 : 2);
    ctx.fillStyle = BAR_BRIGHT;
    ctx.fillText(barLabel(k, pic.beatsPerBar), x + 4, 4);
    if (anchored.has(k)) {
      ctx.fillStyle = ANCHOR;
      ctx.beginPath();
      ctx.moveTo(x - 6, 0);
      ctx.lineTo(x + 6, 0);
      ctx.lineTo(x, 9);
      ctx.fill();
    }
  }
  ctx.strokeStyle = 'white';
  ctx.setLineDash([4, 4]);
  ctx.beginPath();
  ctx.moveTo(Math.round(xOf(pic.cursor)) + 0.5, 0);
  ctx.lineTo(Math.round(xOf(pic.cursor)) + 0.5, h);
  ctx.stroke();
  ctx.setLineDash([]);
  if (pic.playing !== null) vline(ctx, xOf(pic.playing), h, 'red', 2);
  ctx.fillStyle = 'rgb(255 255 255 / 70%)';
  ctx.textBaseline = 'bottom';
  ctx.textAlign = 'left';
  ctx.fillText(fmtTime(start), 4, h - 3);
  ctx.textAlign = 'right';
  ctx.fillText(fmtTime(start + span), w - 4, h - 3);
  ctx.textAlign = 'left';
}

/** The whole song in columns, worked out once per song. */
export function overviewColumns(wave: Waveform, columns: number): Float32Array {
  const { duration } = wave.audio;
  const out = new Float32Array(columns * 2);
  for (let x = 0; x < columns; x++) {
    const [lo, hi] = columnRange(wave, (x / columns) * duration, ((x + 1) / columns) * duration);
    out[x * 2] = lo;
    out[x * 2 + 1] = hi;
  }
  return out;
}

export function drawOverview(
  ctx: CanvasRenderingContext2D,
  w: number,
  h: number,
  columns: Float32Array,
  pic: BmPicture,
): void {
  const xOf = (t: number) => (t / pic.duration) * w;
  ctx.clearRect(0, 0, w, h);
  ctx.fillStyle = WAVE;
  const n = columns.length / 2;
  const mid = h / 2;
  for (let x = 0; x < w; x++) {
    const c = Math.min(n - 1, Math.floor((x / w) * n));
    ctx.fillRect(x, mid - columns[c * 2 + 1]! * mid, 1, Math.max(1, (columns[c * 2 + 1]! - columns[c * 2]!) * mid));
  }
  for (const a of pic.anchors) vline(ctx, xOf(a.t), 8, ANCHOR, 2);
  if (pic.anchors.length > 2) {
    const tempos = pairTempos(pic.anchors);
    const low = Math.min(...tempos) - 0.5;
    const high = Math.max(...tempos) + 0.5;
    ctx.strokeStyle = BAR_BRIGHT;
    ctx.beginPath();
    tempos.forEach((bpm, i) => {
      const y = h - 2 - ((bpm - low) / (high - low)) * (h - 4);
      ctx.lineTo(xOf(pic.anchors[i]!.t), y);
      ctx.lineTo(xOf(pic.anchors[i + 1]!.t), y);
    });
    ctx.stroke();
  }
  ctx.strokeStyle = 'white';
  const x0 = xOf(pic.view.start);
  ctx.strokeRect(Math.round(x0) + 0.5, 0.5, Math.max(3, xOf(pic.view.span)), h - 1);
  if (pic.playing !== null) vline(ctx, xOf(pic.playing), h, 'red', 2);
}
