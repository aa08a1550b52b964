// The take being recorded or saved, drawn on its track like a clip but in red, with the live
// waveform of what came in so far.

import { recording, savingTake } from './recording';
import { crisp, uiFont } from './surface';
import { CLIP_HEAD } from './view';
import { currentBeat } from '../audio/playback';
import { fmtTime } from '../model/formats';
import { beatToX, trackH, trackIndex, rowY, waveArea, xToBeat } from '../model/geometry';
import type { PeakBins } from '../model/recording';
import { currentTempoMap } from '../model/tempoMap';
import type { Beats } from '../model/units';

interface LiveSpan {
  readonly trackId: string;
  readonly from: Beats;
  readonly to: Beats;
  readonly peaks: PeakBins;
  /** Seconds of input (from its first frame) heard at beat `b`. */
  readonly inputSec: (b: Beats) => number;
  readonly label: string;
}

function liveSpan(): LiveSpan | null {
  const tempo = currentTempoMap();
  const r = recording();
  if (r) {
    const { b0, t0, startAt } = r;
    if (b0 === null || t0 === null || startAt === null) return null;
    // Input that arrived at τ was heard at τ − latency.
    const secAt = (b: Beats) => tempo.beatToSec(b) - tempo.beatToSec(b0) + t0 + r.latency;
    const from = tempo.secToBeat(tempo.beatToSec(b0) + Math.max(0, startAt - r.latency - t0));
    const seconds = r.frames / r.sampleRate;
    return {
      trackId: r.trackId,
      from,
      to: currentBeat(),
      peaks: r.peaks,
      inputSec: (b) => secAt(b) - startAt,
      label: `● Recording  ${fmtTime(seconds, false)}`,
    };
  }
  const s = savingTake();
  if (!s) return null;
  const startSec = tempo.beatToSec(s.startBeat);
  return {
    trackId: s.trackId,
    from: s.startBeat,
    to: tempo.secToBeat(startSec + s.seconds),
    peaks: s.peaks,
    inputSec: (b) => tempo.beatToSec(b) - startSec + s.skipSec,
    label: 'Saving the take…',
  };
}

/** Layer of the timeline: the take being recorded or saved. */
export function drawLiveTake(ctx: CanvasRenderingContext2D, W: number, H: number): void {
  const span = liveSpan();
  if (!span) return;
  const row = trackIndex(span.trackId);
  if (row < 0) return;
  const x0 = beatToX(span.from);
  const x1 = beatToX(span.to);
  if (x1 - x0 < 1 || x1 < 0 || x0 > W) return;
  const y = rowY(row);
  const L = trackH(row);
  if (y > H || y + L < 0) return;
  const top = y + 3;
  const h = L - 7;
  const vx0 = Math.max(x0, 0);
  const vx1 = Math.min(x1, W);

  ctx.save();
  ctx.fillStyle = 'rgba(224,52,74,0.22)';
  ctx.fillRect(vx0, top, vx1 - vx0, h);
  ctx.fillStyle = '#e0344a';
  ctx.fillRect(vx0, top, vx1 - vx0, CLIP_HEAD);

  const wave = waveArea(y, L);
  const mid = wave.top + wave.height / 2;
  ctx.fillStyle = '#ff8a9a';
  for (let x = Math.floor(vx0); x < vx1; x++) {
    const peak = Math.min(1, span.peaks.at(span.inputSec(xToBeat(x + 0.5))));
    const half = Math.max(0.5, (peak * wave.height) / 2);
    ctx.fillRect(x, mid - half, 1, 2 * half);
  }

  ctx.strokeStyle = '#ff5f6f';
  ctx.lineWidth = 1.5;
  ctx.strokeRect(crisp(x0), top + 0.75, x1 - x0, h - 1.5);
  ctx.fillStyle = '#ffffff';
  ctx.font = uiFont(11, 600);
  ctx.textBaseline = 'middle';
  ctx.fillText(span.label, vx0 + 6, top + CLIP_HEAD / 2);
  ctx.restore();
}
