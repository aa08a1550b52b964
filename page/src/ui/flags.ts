// The ruler's flags: markers in the top row, tempo in the row below (the start tempo at beat 0,
// then each tempo change). `flagBoxes` places them for painting and for hit-testing alike.

import { beatToX } from '../model/geometry';
import { state, type Marker, type TempoMarker } from '../model/project';
import { tempoSegs } from '../model/tempoMap';
import type { Beats } from '../model/units';
import { crisp, textWidth, uiFont } from './surface';
import { FLAGS_H, ROW_H } from './view';

export type FlagBox =
  | (BoxPlace & { readonly kind: 'marker'; readonly marker: Marker })
  | (BoxPlace & { readonly kind: 'tempo'; readonly tempo: TempoMarker })
  | (BoxPlace & { readonly kind: 'tempo0' });

interface BoxPlace {
  readonly beat: Beats;
  /** 0: the markers row, 1: the tempo row. */
  readonly row: 0 | 1;
  readonly label: string;
  /** Screen x of the flag's beat, where its box starts. */
  readonly x: number;
  readonly w: number;
}

const MARKER_COLOR = '#e8913a';
const TEMPO_COLOR = '#9b6cf0';

const flagFont = () => uiFont(10, 600);

/** A tempo as flags show it: to 0.01 BPM, trailing zeros dropped (120, 98.5, 127.33). */
export function fmtTempo(bpm: number): string {
  return String(Math.round(bpm * 100) / 100);
}

let measurer: CanvasRenderingContext2D | null = null;

function labelWidth(label: string): number {
  measurer ??= document.createElement('canvas').getContext('2d');
  if (!measurer) return label.length * 6;
  measurer.font = flagFont();
  return textWidth(measurer, label);
}

export function markersInOrder(): Marker[] {
  return [...state.markers].sort((a, b) => a.beat - b.beat);
}

/** Every flag's box, markers first, each row in beat order (later boxes drawn on top). */
export function flagBoxes(): FlagBox[] {
  const boxes: FlagBox[] = [];
  const place = (beat: Beats, row: 0 | 1, label: string): BoxPlace => ({
    beat,
    row,
    label,
    x: beatToX(beat),
    w: labelWidth(label) + 10,
  });
  markersInOrder().forEach((marker, i) => {
    const label = marker.name ? `${i + 1} ${marker.name}` : String(i + 1);
    boxes.push({ ...place(marker.beat, 0, label), kind: 'marker', marker });
  });
  boxes.push({ ...place(0, 1, `♩ ${fmtTempo(state.bpm)}`), kind: 'tempo0' });
  let previous = state.bpm;
  for (const tempo of [...state.tempos].filter((m) => m.beat > 0).sort((a, b) => a.beat - b.beat)) {
    const icon = tempo.ramp && tempo.bpm > previous ? '↗' : tempo.ramp && tempo.bpm < previous ? '↘' : '♩';
    boxes.push({ ...place(tempo.beat, 1, `${icon} ${fmtTempo(tempo.bpm)}`), kind: 'tempo', tempo });
    previous = tempo.bpm;
  }
  return boxes;
}

/** The top 32 px of the ruler: both rows, the gradual changes' bands, and the flags. */
export function drawFlagRows(ctx: CanvasRenderingContext2D, W: number): void {
  ctx.fillStyle = '#191c22';
  ctx.fillRect(0, 0, W, FLAGS_H);
  ctx.fillStyle = '#2a2f3a';
  ctx.fillRect(0, ROW_H, W, 1);
  ctx.fillRect(0, FLAGS_H - 1, W, 1);

  if (state.markers.length === 0) {
    ctx.font = uiFont(9);
    ctx.textBaseline = 'middle';
    ctx.fillStyle = '#5c6474';
    ctx.fillText('Markers — press M or double-click here', 6, ROW_H / 2);
  }

  // A gradual change: a band under its stretch, rising for a faster tempo, falling for a slower one.
  ctx.fillStyle = 'rgba(155,108,240,0.28)';
  for (const seg of tempoSegs()) {
    if (!seg.ramp) continue;
    const xa = beatToX(seg.beat);
    const xb = beatToX(seg.beat + seg.len);
    if (xb < 0 || xa > W) continue;
    const top = ROW_H;
    const bottom = FLAGS_H - 1;
    ctx.beginPath();
    if (seg.bpm1 > seg.bpm) {
      ctx.moveTo(xa, bottom);
      ctx.lineTo(xb, top);
      ctx.lineTo(xb, bottom);
    } else {
      ctx.moveTo(xa, top);
      ctx.lineTo(xb, bottom);
      ctx.lineTo(xa, bottom);
    }
    ctx.fill();
  }

  ctx.font = flagFont();
  ctx.textBaseline = 'middle';
  for (const box of flagBoxes()) {
    if (box.x + box.w < 0 || box.x > W) continue;
    const color = box.kind === 'marker' ? MARKER_COLOR : TEMPO_COLOR;
    const top = box.row * ROW_H;
    ctx.fillStyle = color;
    ctx.fillRect(Math.round(box.x), top, 2, ROW_H);
    ctx.globalAlpha = 0.85;
    ctx.fillRect(Math.round(box.x), top + 2, box.w, ROW_H - 4);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#10121a';
    ctx.fillText(box.label, crisp(box.x) + 5.5, top + ROW_H / 2);
  }
}
