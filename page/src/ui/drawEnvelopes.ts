// The automation lanes: over each lane whose track shows a line, the line of that setting with
// its points and a caption. Sampled every 2 px, so a line of any shape costs the same.

import { autoPoints, ENV_PARAMS, envNorm, envValueAt } from '../model/automation';
import { beatToX, rowAt, rowY, trackH, xToBeat } from '../model/geometry';
import { state, type AutomationParam } from '../model/project';
import { uiFont } from './surface';

/** Pixels between the samples of a line. */
const SAMPLE_PX = 2;

/** The automation lane inside lane `row`: its top and height. */
export function envLane(row: number): { top: number; height: number } {
  return { top: rowY(row) + 8, height: Math.max(10, trackH(row) - 18) };
}

/** The height in lane `row` of an automation value. */
export function envY(row: number, param: AutomationParam, v: number): number {
  const lane = envLane(row);
  return lane.top + (1 - envNorm(param, v)) * lane.height;
}

export function drawEnvelopes(ctx: CanvasRenderingContext2D, W: number, H: number): void {
  const tracks = state.tracks;
  const last = Math.min(tracks.length - 1, rowAt(H - 1));
  for (let row = Math.max(0, rowAt(0)); row <= last; row++) {
    const track = tracks[row]!;
    const param = track.envShow;
    if (!param) continue;
    const { color, label } = ENV_PARAMS[param];
    const pts = autoPoints(track, param);
    const y = rowY(row);
    ctx.fillStyle = 'rgba(8,10,14,0.35)';
    ctx.fillRect(0, y, W, trackH(row));

    ctx.save();
    ctx.strokeStyle = color;
    ctx.lineWidth = 2;
    if (pts.length === 0) ctx.setLineDash([6, 4]);
    ctx.beginPath();
    for (let x = 0; x <= W + SAMPLE_PX; x += SAMPLE_PX) {
      const ly = envY(row, param, envValueAt(track, param, xToBeat(x)));
      if (x === 0) ctx.moveTo(x, ly);
      else ctx.lineTo(x, ly);
    }
    ctx.stroke();
    ctx.restore();

    ctx.fillStyle = color;
    ctx.strokeStyle = '#0d0f13';
    ctx.lineWidth = 1.5;
    for (const p of pts) {
      const px = beatToX(p.beat);
      if (px < -5 || px > W + 5) continue;
      ctx.beginPath();
      ctx.arc(px, envY(row, param, p.v), 5, 0, 2 * Math.PI);
      ctx.fill();
      ctx.stroke();
    }

    ctx.font = uiFont(11, 600);
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(`∿ ${label}`, 8, y + trackH(row) - 7);
  }
}
