// Which time-stretched copies a song needs. A beat-matched clip plays at the project's tempo, so
// it runs faster or slower than recorded; to keep its pitch it plays a copy stretched ahead of
// time. The clip is cut into pieces of one constant speed: where the speed is steady for long
// stretches one whole-file copy per speed serves every clip and piece at that speed; inside a
// gradual tempo change, and in a file whose own tempo drifts, each piece gets a short copy of its
// own. Pure planning over the project: the queue (audio/stretchQueue.ts) makes the copies and the
// engine plays them.

import { clipBeatAt, clipEnd, clipSrcAt } from './clipTiming';
import { editor } from './editor';
import { state, type Clip } from './project';
import type { BeatAnchor, Source } from './source';
import { matched, sourceOf } from './sourceTiming';
import { beatToSec, segAtBeat, tempoSegs } from './tempoMap';
import type { Beats, FileSec } from './units';

/** Length of the constant-speed pieces inside a gradual tempo change. */
export const RAMP_STEP: Beats = 1;
/** Extra file audio on both sides of a piece copy, so that neighbouring pieces can cross-fade. */
export const PIECE_PAD: FileSec = 0.15;

/** Speeds closer to 1 than this play the file itself: a stretch would change nothing audible. */
const SAME_SPEED = 1e-4;

/** What the planner reads of a source beyond its timing: its length, and whether it is decoded. */
export type StretchSource = Source & { readonly duration: number | null; readonly buffer: object | null };

/** A span of a clip between two neighbouring cuts, played at one constant speed. */
export interface SpeedPiece {
  /** Timeline beats. */
  readonly gs: Beats;
  readonly ge: Beats;
}

/** One stretched copy to make: `rate` file seconds per second of output (above 1 plays faster). */
export interface StretchJob {
  /** The rate key, for a piece copy followed by "@" and its start second. */
  readonly key: string;
  readonly rate: number;
  /** File seconds; 0 and infinity for a whole-file copy. */
  readonly start: FileSec;
  readonly end: FileSec;
}

/** The rate with exactly four decimals: equal speeds share one copy. */
export function rateKey(rate: number): string {
  return rate.toFixed(4);
}

export function isWholeFile(job: StretchJob): boolean {
  return job.end === Infinity;
}

/**
 * The constant-speed pieces of every gradual tempo change overlapping beats a … b. From the
 * change's start the first piece is half a step long and the others one step, the last ending
 * with the change, so the joins fall half-way between beats, away from the drum hits.
 */
export function rampPieces(a: Beats, b: Beats): SpeedPiece[] {
  const pieces: SpeedPiece[] = [];
  for (const seg of tempoSegs()) {
    if (seg.beat >= b) break;
    const end = seg.beat + seg.len;
    if (!seg.ramp || end <= a) continue;
    // The first piece is half a step; from the first that may overlap a … b on, whole steps.
    const half = seg.beat + RAMP_STEP / 2;
    let gs = a <= half ? seg.beat : half + Math.floor((a - half) / RAMP_STEP) * RAMP_STEP;
    let ge = Math.min(end, gs === seg.beat ? half : gs + RAMP_STEP);
    while (gs < end - 1e-9 && gs < b) {
      if (ge > a) pieces.push({ gs, ge });
      gs = ge;
      ge = Math.min(end, gs + RAMP_STEP);
    }
  }
  return pieces;
}

/** The file's own speed changes at every anchor of its beat map. */
export function drifting(src: Source | null | undefined): src is Source & { beatMap: readonly BeatAnchor[] } {
  return !!src?.beatMap && src.beatMap.length > 2;
}

/**
 * The beats where the clip's speed may change, its two ends included, sorted and without
 * near-duplicates. A clip that is not beat-matched plays at one speed: only its ends.
 */
export function clipCuts(c: Clip): Beats[] {
  const start = c.startBeat;
  const end = clipEnd(c);
  const values = [start, end];
  const src = sourceOf(c.sourceId);
  if (matched(src)) {
    const segs = tempoSegs();
    for (let i = 1; i < segs.length && segs[i]!.beat <= end; i++)
      if (segs[i]!.beat >= start) values.push(segs[i]!.beat);
    for (const piece of rampPieces(start, end)) values.push(piece.gs, piece.ge);
    if (drifting(src)) for (const anchor of src.beatMap) values.push(clipBeatAt(c, anchor.t));
  }
  const cuts: Beats[] = [];
  for (const v of values.filter((v) => v >= start - 1e-9 && v <= end + 1e-9).sort((x, y) => x - y)) {
    if (cuts.length === 0 || v > cuts.at(-1)! + 1e-6) cuts.push(v);
  }
  return cuts;
}

/**
 * The piece that holds beat `b`: the first pair of neighbouring cuts with `b` below the upper
 * one, else the last pair. Any beat of a piece gives the same piece, so a piece is stretched the
 * same wherever playback starts.
 */
export function clipPieceAt(c: Clip, b: Beats, cuts: readonly Beats[] = clipCuts(c)): SpeedPiece {
  if (cuts.length < 2) return { gs: cuts[0] ?? c.startBeat, ge: cuts[0] ?? c.startBeat };
  let i = 0;
  while (i < cuts.length - 2 && !(b < cuts[i + 1]!)) i++;
  return { gs: cuts[i]!, ge: cuts[i + 1]! };
}

/** File seconds played per real second over the piece. */
export function pieceRate(c: Clip, piece: SpeedPiece): number {
  return (clipSrcAt(c, piece.ge) - clipSrcAt(c, piece.gs)) / (beatToSec(piece.ge) - beatToSec(piece.gs));
}

/**
 * A piece needs a short copy of its own where the speed keeps changing: in a drifting file, and
 * inside a gradual tempo change. Elsewhere one whole-file copy per speed is shared.
 */
export function needsOwnCopy(src: Source, piece: SpeedPiece): boolean {
  return drifting(src) || segAtBeat(tempoSegs(), (piece.gs + piece.ge) / 2).ramp;
}

/**
 * The clip's pitch shift as a speed factor. Its copy is stretched by the clip's speed divided by
 * this, then played faster or slower by it: the tempo stays, only the pitch moves.
 */
export function pitchRatio(c: Clip): number {
  return 2 ** ((c.pitch ?? 0) / 12);
}

/** The copy a piece of the clip plays from, or null when the file itself plays. */
export function pieceJob(src: StretchSource, c: Clip, piece: SpeedPiece): StretchJob | null {
  const rate = pieceRate(c, piece) / pitchRatio(c);
  if (!Number.isFinite(rate) || Math.abs(rate - 1) <= SAME_SPEED) return null;
  const key = rateKey(rate);
  if (!needsOwnCopy(src, piece)) return { key, rate, start: 0, end: Infinity };
  const start = Math.max(0, clipSrcAt(c, piece.gs) - PIECE_PAD);
  const end = Math.min(src.duration ?? Infinity, clipSrcAt(c, piece.ge) + PIECE_PAD);
  return end > start ? { key: `${key}@${start.toFixed(3)}`, rate, start, end } : null;
}

/** Stretching applies to the clip: not reversed, and the mode keeps pitch or the clip is pitched. */
function stretches(c: Clip): boolean {
  return !c.reverse && (editor.stretchMode === 'pitch' || !!c.pitch);
}

/**
 * Every copy the source's clips need now, by key (equal keys merged, the last listed winning),
 * clips in project order and pieces in time order; none while the source is not decoded.
 * `clips` may be narrowed to the source's own clips beforehand.
 */
export function neededJobs(src: StretchSource, clips: readonly Clip[] = state.clips): Map<string, StretchJob> {
  const jobs = new Map<string, StretchJob>();
  if (!src.buffer) return jobs;
  for (const c of clips) {
    if (c.sourceId !== src.id || !stretches(c)) continue;
    const cuts = clipCuts(c);
    for (let i = 0; i + 1 < cuts.length; i++) {
      const job = pieceJob(src, c, { gs: cuts[i]!, ge: cuts[i + 1]! });
      if (job) jobs.set(job.key, job);
    }
  }
  return jobs;
}

/**
 * The project's clips by source id, in project order: each source plans over its own clips, so
 * a project of thousands of clips and hundreds of songs is not walked once per song.
 */
export function clipsBySource(clips: readonly Clip[] = state.clips): Map<string, Clip[]> {
  const bySource = new Map<string, Clip[]>();
  for (const c of clips) {
    const list = bySource.get(c.sourceId);
    if (list) list.push(c);
    else bySource.set(c.sourceId, [c]);
  }
  return bySource;
}
