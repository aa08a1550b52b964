// What one clip plays over a range: one player per constant-speed piece, each with its own gain
// line (fades, the clip's gain line, anti-click ramps at the clip's ends, 10 ms crossfades at the
// joins), and the clip's pan line. Worked out as plain numbers here; audio/scheduleRange.ts
// makes the nodes.

import type { DecodedAudio } from './decodedAudio';
import './sourceRecord';
import { reversedBuffer } from './stretchQueue';
import { clipEnd, clipSrcAt } from '../model/clipTiming';
import type { StretchMode } from '../model/editor';
import { clipEnvelope, envAt, envPoints } from '../model/fades';
import { clipGainAt, clipPanAt, hasClipPan } from '../model/pointLists';
import type { Clip } from '../model/project';
import type { Source } from '../model/source';
import { clipCuts, clipPieceAt, pieceJob, pieceRate, pitchRatio } from '../model/stretchPlan';
import type { Beats } from '../model/units';

/** Half the crossfade between neighbouring pieces, seconds. */
export const XFADE = 0.005;
/** The anti-click ramp at a clip's real ends, seconds (less for pieces shorter than twice this). */
const END_RAMP = 0.003;
/** A player runs on this long past its last ramp. */
const STOP_PAD = 0.005;
/** Gain steps closer than this to a piece's ramps would fight them. */
const STEP_CLEARANCE = 0.001;

/** A parameter's line: set to the first value at its time, then straight ramps to each next one. */
export type ParamLine = ReadonlyArray<readonly [time: number, value: number]>;

export interface PiecePlan {
  readonly audio: DecodedAudio;
  readonly playbackRate: number;
  /** Output time the player starts, and the buffer second it starts from. */
  readonly start: number;
  readonly offset: number;
  readonly stop: number;
  readonly gain: ParamLine;
}

export interface ClipPlan {
  /** The clip's own pan line, when it pans. */
  readonly pan: ParamLine | null;
  readonly pieces: readonly PiecePlan[];
}

/** How beats map to output time for the range being scheduled. */
export interface RangeTiming {
  /** Output time of a beat. */
  readonly timeOf: (beat: Beats) => number;
  /** The beat `s` seconds after `beat` (s may be negative). */
  readonly afterSec: (beat: Beats, s: number) => Beats;
  /** The output clock as the range is scheduled; players due earlier start at once. */
  readonly now: number;
}

/** Which audio a piece plays, at what speed, and where in it. */
function pieceSource(
  c: Clip,
  src: Source & { buffer: DecodedAudio },
  cuts: readonly Beats[],
  s: Beats,
  e: Beats,
  stretchMode: StretchMode,
): { audio: DecodedAudio; playbackRate: number; offset: number } {
  const srcOff = clipSrcAt(c, s);
  const piece = clipPieceAt(c, (s + e) / 2, cuts);
  let rate = pieceRate(c, piece);
  if (!Number.isFinite(rate) || rate === 0) rate = 1;
  else if (Math.abs(rate - 1) < 1e-6) rate = 1;
  const pr = pitchRatio(c);

  if (c.reverse) {
    // The window plays from its end to its start: the reversed copy read at the mirrored second.
    const reversed = reversedBuffer(src)!;
    return { audio: reversed, playbackRate: rate, offset: reversed.duration - (2 * c.offset + c.length - srcOff) };
  }
  if ((stretchMode === 'pitch' || pr !== 1) && Math.abs(rate / pr - 1) > 1e-4) {
    const job = pieceJob(src, c, piece);
    const copy = job && src.stretches.get(job.key);
    if (copy) return { audio: copy.buffer, playbackRate: pr, offset: (srcOff - copy.start) / (rate / pr) };
  }
  // No stretching needed, or the copy is not ready: the file itself, resampled.
  return { audio: src.buffer, playbackRate: rate, offset: srcOff };
}

/** The plan of clip `c` over beats a … b; null when none of it lies in the range. */
export function planClip(
  c: Clip,
  src: Source & { buffer: DecodedAudio },
  a: Beats,
  b: Beats,
  timing: RangeTiming,
  stretchMode: StretchMode,
): ClipPlan | null {
  const { timeOf, afterSec, now } = timing;
  const cs = c.startBeat;
  const ce = clipEnd(c);
  const s0 = Math.max(cs, a);
  const e0 = Math.min(ce, b);
  if (e0 - s0 <= 1e-6) return null;

  const cuts = clipCuts(c);
  const bounds = [s0, ...cuts.filter((x) => x > s0 + 1e-6 && x < e0 - 1e-6), e0];
  const env = clipEnvelope(c);
  const at = (beat: Beats): number => envAt(c, env, beat) * clipGainAt(c, beat);

  let pan: ParamLine | null = null;
  if (hasClipPan(c)) {
    const line: Array<[number, number]> = [[timeOf(s0), clipPanAt(c, s0)]];
    for (const p of c.panPts ?? []) {
      const beat = cs + p.r;
      if (beat > s0 && beat < e0) line.push([timeOf(beat), Math.min(1, Math.max(-1, p.v))]);
    }
    line.push([timeOf(e0), clipPanAt(c, e0)]);
    pan = line;
  }

  const pieces: PiecePlan[] = [];
  for (let i = 0; i + 1 < bounds.length; i++) {
    const s = bounds[i]!;
    const e = bounds[i + 1]!;
    const first = i === 0;
    const last = i + 2 === bounds.length;
    const { audio, playbackRate, offset } = pieceSource(c, src, cuts, s, e, stretchMode);
    const t0 = timeOf(s);
    const t1 = timeOf(e);
    const f = Math.min(END_RAMP, (t1 - t0) / 2);
    const xIn = first ? 0 : XFADE;
    const xOut = last ? 0 : XFADE;

    const gain: Array<[number, number]> = first
      ? [
          [t0, 0],
          [t0 + f, at(afterSec(s, f))],
        ]
      : [
          [t0 - xIn, 0],
          [t0 + xIn, at(s)],
        ];
    const m = Math.max(f, XFADE) + STEP_CLEARANCE;
    for (const p of envPoints(c, env, afterSec(s, m), afterSec(e, -m))) gain.push([timeOf(p), at(p)]);
    if (last) gain.push([t1 - f, at(afterSec(e, -f))], [t1, 0]);
    else gain.push([t1 - xOut, at(e)], [t1 + xOut, 0]);

    pieces.push({
      audio,
      playbackRate,
      start: Math.max(t0 - xIn, now),
      offset: Math.max(0, offset - xIn * playbackRate),
      stop: t1 + xOut + STOP_PAD,
      gain,
    });
  }
  return { pan, pieces };
}
