// The lanes, painted in layers: lanes, grid, loop region, marker and tempo lines, clips, the take
// being recorded, the drop ghost, the split preview, automation lanes, the track-move line, the
// marquee and the playhead.

import { editor } from '../model/editor';
import { beatToX, rowAt, rowY, trackH, xToBeat } from '../model/geometry';
import { snap } from '../model/grid';
import { state } from '../model/project';
import { clipEnd } from '../model/clipTiming';
import type { Beats } from '../model/units';
import { trackColor } from './colors';
import { drawEnvelopes } from './drawEnvelopes';
import { drawClip } from './drawClip';
import { beatKind, gridLines, isMultiple, LANE_GRID_PX } from './gridLines';
import { currentBeat } from '../audio/playback';
import { crisp, fitSurface } from './surface';
import { view } from './view';

/** A painter of one more layer over the lanes (the take being recorded), in on-screen pixels. */
export type LayerPainter = (ctx: CanvasRenderingContext2D, W: number, H: number) => void;

let takeLayer: LayerPainter | null = null;

/** Sets (or with null removes) the painter of the take being recorded or saved. */
export function setTakeLayer(painter: LayerPainter | null): void {
  takeLayer = painter;
}

export function drawTimeline(canvas: HTMLCanvasElement): void {
  const surface = fitSurface(canvas);
  if (!surface) return;
  const { ctx, width: W, height: H } = surface;
  const tracks = state.tracks;
  ctx.fillStyle = '#16181d';
  ctx.fillRect(0, 0, W, H);

  // Lanes, empty rows below the last track included.
  const firstRow = Math.max(0, rowAt(0));
  const lastRow = rowAt(H - 1);
  for (let i = firstRow; i <= lastRow; i++) {
    const y = rowY(i);
    const h = trackH(i);
    const focused = tracks[i] !== undefined && tracks[i]!.id === editor.focusTrackId;
    ctx.fillStyle = focused ? '#1d2129' : i % 2 ? '#191c22' : '#1b1e25';
    ctx.fillRect(0, y, W, h);
    if (view.resizeHover === i) {
      ctx.fillStyle = '#4fb3ff';
      ctx.fillRect(0, y + h - 2, W, 2);
    } else {
      ctx.fillStyle = '#262a33';
      ctx.fillRect(0, y + h - 1, W, 1);
    }
  }

  drawGrid(ctx, W, Math.min(H, rowY(tracks.length)));

  const { loop } = editor;
  if (loop.end > loop.start) {
    ctx.fillStyle = loop.on ? 'rgba(255,181,71,0.07)' : 'rgba(255,255,255,0.025)';
    const xa = beatToX(loop.start);
    ctx.fillRect(xa, 0, beatToX(loop.end) - xa, H);
  }

  ctx.save();
  ctx.setLineDash([4, 4]);
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(232,145,58,0.55)';
  for (const m of state.markers) dashedLine(ctx, m.beat, W, H);
  ctx.strokeStyle = 'rgba(155,108,240,0.6)';
  for (const m of state.tempos) if (m.beat > 0) dashedLine(ctx, m.beat, W, H);
  ctx.restore();

  const anySolo = tracks.some((t) => t.solo);
  const rows = new Map(tracks.map((t, i) => [t.id, i]));
  for (const c of state.clips) {
    const row = rows.get(c.trackId);
    if (row === undefined) continue;
    const track = tracks[row]!;
    const y = rowY(row);
    const L = trackH(row);
    if (y + L <= 0 || y >= H) continue;
    const x0 = beatToX(c.startBeat);
    const x1 = beatToX(clipEnd(c));
    if (x1 < 0 || x0 > W) continue;
    drawClip(ctx, c, track, x0, x1, y, W, {
      color: trackColor(track, row),
      height: L,
      silent: track.mute || (anySolo && !track.solo),
    });
  }

  takeLayer?.(ctx, W, H);
  drawDropGhost(ctx);
  drawSplitPreview(ctx);
  drawEnvelopes(ctx, W, H);

  if (view.trackMoveLine !== null) {
    ctx.fillStyle = '#4fb3ff';
    ctx.fillRect(0, view.trackMoveLine - 1.5, W, 3);
  }
  const drag = view.drag;
  if (drag?.type === 'marquee' && drag.moved) {
    const x = Math.min(drag.startX, drag.x1);
    const y = Math.min(drag.startY, drag.y1);
    const w = Math.abs(drag.x1 - drag.startX);
    const h = Math.abs(drag.y1 - drag.startY);
    ctx.fillStyle = 'rgba(79,179,255,0.12)';
    ctx.fillRect(x, y, w, h);
    ctx.strokeStyle = 'rgba(79,179,255,0.9)';
    ctx.lineWidth = 1;
    ctx.strokeRect(crisp(x), crisp(y), Math.round(w), Math.round(h));
  }

  const px = beatToX(currentBeat());
  if (px >= 0 && px <= W) {
    ctx.fillStyle = '#ff5f6d';
    ctx.fillRect(crisp(px) - 0.5, 0, 1, H);
  }
}

/** Grid lines down to `bottom` (the last track's bottom: empty rows show no grid). */
function drawGrid(ctx: CanvasRenderingContext2D, W: number, bottom: number): void {
  if (bottom <= 0) return;
  const { step, beats } = gridLines(W, LANE_GRID_PX);
  const coarse = step >= state.beatsPerBar;
  for (const b of beats) {
    const kind = beatKind(b);
    let alpha = kind === 'bar' ? 0.13 : kind === 'beat' ? 0.06 : 0.03;
    if (coarse && isMultiple(b, 4 * step)) alpha = 0.16;
    ctx.fillStyle = `rgba(255,255,255,${alpha})`;
    ctx.fillRect(Math.round(beatToX(b)), 0, 1, bottom);
  }
}

function dashedLine(ctx: CanvasRenderingContext2D, beat: Beats, W: number, H: number): void {
  const x = beatToX(beat);
  if (x < 0 || x > W) return;
  ctx.beginPath();
  ctx.moveTo(crisp(x), 0);
  ctx.lineTo(crisp(x), H);
  ctx.stroke();
}

function drawDropGhost(ctx: CanvasRenderingContext2D): void {
  const ghost = view.dropGhost;
  if (!ghost) return;
  const y = rowY(ghost.row) + 3;
  const h = trackH(ghost.row) - 6;
  const x = beatToX(ghost.beat);
  const w = ghost.beats * editor.pxPerBeat;
  ctx.fillStyle = 'rgba(79,179,255,0.18)';
  ctx.fillRect(x, y, w, h);
  ctx.save();
  ctx.setLineDash([5, 4]);
  ctx.strokeStyle = '#4fb3ff';
  ctx.lineWidth = 1;
  ctx.strokeRect(crisp(x), crisp(y), Math.round(w), Math.round(h) - 1);
  ctx.restore();
}

/** The split tool's cut: where a click on the clip under the mouse would split it. */
function drawSplitPreview(ctx: CanvasRenderingContext2D): void {
  const hover = view.hover;
  if (editor.tool !== 'split' || !hover || view.hoverClipId === null || view.drag) return;
  const row = rowAt(hover.y);
  const x = crisp(beatToX(snap(xToBeat(hover.x), hover.alt)));
  const top = rowY(row);
  ctx.save();
  ctx.setLineDash([4, 3]);
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(x, top + 2);
  ctx.lineTo(x, top + trackH(row) - 2);
  ctx.stroke();
  ctx.restore();
}
