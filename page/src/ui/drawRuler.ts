// The ruler: flags on top, then the loop bar, bar and beat ticks with bar numbers, the time row
// under the tempo map, and the playhead.

import { editor } from '../model/editor';
import { beatToX } from '../model/geometry';
import { state } from '../model/project';
import { drawFlagRows } from './flags';
import { barLabelStep, beatKind, gridLines, isMultiple, RULER_GRID_PX, timeLabel, timeTicks } from './gridLines';
import { currentBeat } from '../audio/playback';
import { crisp, fitSurface, monoFont, uiFont } from './surface';
import { FLAGS_H } from './view';

const TICK_PX = { bar: 12, beat: 7, sub: 4 } as const;
const LOOP_BAR_PX = 8;

export function drawRuler(canvas: HTMLCanvasElement): void {
  const surface = fitSurface(canvas);
  if (!surface) return;
  const { ctx, width: W, height } = surface;
  ctx.fillStyle = '#1d2027';
  ctx.fillRect(0, 0, W, height);
  drawFlagRows(ctx, W);

  const H = height - FLAGS_H;
  const mid = FLAGS_H + Math.round(0.55 * H);
  const { loop } = editor;
  if (loop.end > loop.start) {
    ctx.fillStyle = loop.on ? 'rgba(255,181,71,0.55)' : 'rgba(255,255,255,0.12)';
    const xa = beatToX(loop.start);
    ctx.fillRect(xa, FLAGS_H, beatToX(loop.end) - xa, LOOP_BAR_PX);
  }

  const labelEvery = barLabelStep() * state.beatsPerBar;
  ctx.font = uiFont(11);
  ctx.textBaseline = 'bottom';
  for (const b of gridLines(W, RULER_GRID_PX).beats) {
    const kind = beatKind(b);
    const x = crisp(beatToX(b));
    ctx.fillStyle = kind === 'bar' ? '#8b93a5' : '#4a5160';
    ctx.fillRect(x - 0.5, mid - TICK_PX[kind], 1, TICK_PX[kind]);
    if (kind === 'bar' && isMultiple(b, labelEvery)) {
      ctx.fillStyle = '#c5cbd8';
      ctx.fillText(String(Math.round(b / state.beatsPerBar) + 1), x + 3, mid - 2);
    }
  }

  ctx.fillStyle = '#15171c';
  ctx.fillRect(0, mid, W, height - mid);
  ctx.fillStyle = '#2f3440';
  ctx.fillRect(0, mid, W, 1);
  const { major, ticks } = timeTicks(W);
  ctx.font = monoFont(10);
  for (const tick of ticks) {
    const x = crisp(tick.x);
    ctx.fillStyle = tick.major ? '#8b93a5' : '#3d4352';
    ctx.fillRect(x - 0.5, mid, 1, tick.major ? 7 : 4);
    if (tick.major) {
      ctx.fillStyle = '#9aa3b5';
      ctx.fillText(timeLabel(tick.sec, major), x + 3, height - 4);
    }
  }

  const px = beatToX(currentBeat());
  if (px >= -6 && px <= W + 6) {
    ctx.fillStyle = '#ff5f6d';
    ctx.beginPath();
    ctx.moveTo(px - 6, mid - 10);
    ctx.lineTo(px + 6, mid - 10);
    ctx.lineTo(px, mid);
    ctx.closePath();
    ctx.fill();
    ctx.fillRect(crisp(px) - 0.5, mid, 1, height - mid);
  }
}
