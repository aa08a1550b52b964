// The beat mapper's rules over its working copy of a song's beat map: the anchors being made
// (beat 0 = the first downbeat) and the tempo guess used while only the downbeat is set. Every
// rule returns new anchors, or null when a move is to be ignored; the anchors always increase
// strictly in time and in beat, so no pair of them divides by zero.

import { fmtTime } from './formats';
import { MAX_FILE_BPM, MIN_FILE_BPM, type BeatAnchor } from './source';
import { srcBeatAt, srcTimeAtBeat, type BeatTiming } from './sourceTiming';
import type { FileSec } from './units';

export type Anchors = readonly BeatAnchor[];

/** A pinned bar line keeps this far from its neighbours. */
export const PIN_GAP = 0.05;
/** Under this deviation from one steady tempo, a followed song counts as steady. */
export const STEADY_WITHIN = 0.008;
/** A bar line within this many pixels of the pointer is the one under it. */
export const LINE_GRAB_PX = 7;

// A beat may last 60/400 … 60/20 seconds: the tempos a file can have.
const SHORTEST_BEAT = 60 / MAX_FILE_BPM;
const LONGEST_BEAT = 60 / MIN_FILE_BPM;

/** The working map in the shape the conversions between a file's seconds and beats read. */
export function bmMap(anchors: Anchors, guess: number): BeatTiming {
  if (anchors.length >= 2) return { beatMap: anchors, bpm: bmAvgBpm(anchors, guess) };
  return { bpm: guess, firstBeat: anchors[0]?.t ?? 0 };
}

/** The tempo over the first and last anchor; the guess with fewer than two. */
export function bmAvgBpm(anchors: Anchors, guess: number): number {
  const first = anchors[0];
  const last = anchors.at(-1);
  if (!first || !last || anchors.length < 2) return guess;
  return (60 * (last.beat - first.beat)) / (last.t - first.t);
}

export function bmBeatLen(anchors: Anchors, guess: number): number {
  return 60 / bmAvgBpm(anchors, guess);
}

export function bmBeatAt(anchors: Anchors, guess: number, t: FileSec): number {
  return srcBeatAt(bmMap(anchors, guess), t);
}

export function bmTimeAt(anchors: Anchors, guess: number, beat: number): FileSec {
  return srcTimeAtBeat(bmMap(anchors, guess), beat);
}

/** The tempo of each pair of neighbouring anchors. */
export function pairTempos(anchors: Anchors): number[] {
  return anchors.slice(1).map((b, i) => (60 * (b.beat - anchors[i]!.beat)) / (b.t - anchors[i]!.t));
}

/** A tempo with at most `decimals` decimals and no trailing zeros: 118.52, 120, 119.5. */
export function fmtBpm(bpm: number, decimals = 2): string {
  return String(Number(bpm.toFixed(decimals)));
}

/**
 * The anchors for the steps after the downbeat: with fewer than two, a provisional second anchor
 * some whole bars later (up to 8, leaving a bar before the end) for the user to correct.
 */
export function withSecondAnchor(anchors: Anchors, guess: number, duration: number, beatsPerBar: number): Anchors {
  if (anchors.length >= 2) return anchors;
  const first = anchors[0] ?? { t: 0, beat: 0 };
  const len = bmBeatLen(anchors, guess);
  const bars = Math.max(1, Math.min(8, Math.floor((duration - first.t) / len / beatsPerBar) - 1));
  const k = bars * beatsPerBar;
  return [first, { t: first.t + k * len, beat: first.beat + k }];
}

/** The information line under the waveform. */
export function bmInfo(anchors: Anchors, guess: number): string {
  if (anchors.length < 2) {
    // A second of the file, shown as a time.
    const downbeat: number = anchors[0]?.t ?? 0;
    return `Downbeat at ${fmtTime(downbeat)} · tempo guess ${fmtBpm(guess)} BPM`;
  }
  if (anchors.length === 2) return `Steady tempo: ${fmtBpm(bmAvgBpm(anchors, guess))} BPM`;
  const tempos = pairTempos(anchors);
  const low = fmtBpm(Math.min(...tempos), 1);
  const high = fmtBpm(Math.max(...tempos), 1);
  return `Drifting tempo: ${low}–${high} BPM · ${barsMapped(anchors)} bars mapped`;
}

/** What "{n} bars" counts in the mapper's messages: the spans between neighbouring anchors. */
export function barsMapped(anchors: Anchors): number {
  return Math.max(0, anchors.length - 1);
}

/** Beat times followed through a song: `times[i]` is beat `first + i`. */
export interface FollowedBeats {
  readonly times: readonly number[];
  readonly first: number;
}

export interface FollowOutcome {
  /** Null: nothing changes. */
  readonly anchors: Anchors | null;
  readonly message: string;
}

/**
 * The map made from followed beats: an anchor on every bar line (before beat 0 too) and on the
 * last beat followed. Within `STEADY_WITHIN` of one steady tempo it keeps the first and last only.
 */
export function followedAnchors(beats: FollowedBeats, beatsPerBar: number): FollowOutcome {
  const kept: BeatAnchor[] = [];
  beats.times.forEach((t, i) => {
    const beat = beats.first + i;
    const onBar = beat % beatsPerBar === 0 || i === beats.times.length - 1;
    const before = kept.at(-1);
    if (onBar && Number.isFinite(t) && (!before || t > before.t)) kept.push({ t, beat });
  });
  const first = kept[0];
  const last = kept.at(-1);
  if (!first || !last || kept.length < 2) return { anchors: null, message: 'The song is too short to follow' };
  const perBeat = (last.t - first.t) / (last.beat - first.beat);
  const worst = Math.max(...kept.map((a) => Math.abs(first.t + (a.beat - first.beat) * perBeat - a.t)));
  if (worst < STEADY_WITHIN) return { anchors: [first, last], message: 'The tempo is steady — no drift found' };
  return { anchors: kept, message: `Mapped ${barsMapped(kept)} bars. Play from a few places to check.` };
}

/** Keeps only the first and last anchor: one steady tempo between them. */
export function bmMakeSteady(anchors: Anchors): Anchors {
  return anchors.length > 2 ? [anchors[0]!, anchors.at(-1)!] : anchors;
}

/** Step 1's click: the downbeat is here, and the map starts over from it. */
export function placeDownbeat(t: FileSec): Anchors {
  return [{ t, beat: 0 }];
}

function shifted(anchors: Anchors, by: number): Anchors {
  return anchors.map((a) => ({ t: a.t + by, beat: a.beat }));
}

export interface DragMove {
  readonly step: number;
  /** The bar line dragged. */
  readonly beat: number;
  /** Where it is now, and where it was at the previous move. */
  readonly t: FileSec;
  readonly lastT: FileSec;
  readonly duration: number;
}

/**
 * One move of a dragged bar line. On step 1, or with a single anchor, the whole grid follows.
 * On step 2 the line becomes the second anchor (the first anchor's own line moves the grid),
 * unless that gives a tempo outside 20–400 BPM or puts it on the wrong side. On steps 3 and 4
 * it is pinned between its neighbours. Null: the move is ignored.
 */
export function bmDragMove(anchors: Anchors, move: DragMove): Anchors | null {
  const first = anchors[0];
  if (!first || move.step === 1 || anchors.length < 2) return shifted(anchors, move.t - move.lastT);
  if (move.step === 2) {
    if (move.beat === first.beat) return shifted(anchors, move.t - move.lastT);
    const perBeat = (move.t - first.t) / (move.beat - first.beat);
    if (!(perBeat > SHORTEST_BEAT && perBeat <= LONGEST_BEAT)) return null;
    return [first, { t: move.t, beat: move.beat }].sort((a, b) => a.t - b.t);
  }
  return bmPin(anchors, move.beat, move.t, move.duration);
}

/**
 * Pins bar line `beat` at `t`, kept `PIN_GAP` from its neighbours (0 and the end of the file
 * where it has none) and within the tempos a file can have. Null when its neighbours leave no
 * room for it (they lie under 0.1 s apart, or closer than 400 BPM allows): it never crosses them.
 */
export function bmPin(anchors: Anchors, beat: number, t: FileSec, duration: number): Anchors | null {
  const others = anchors.filter((a) => a.beat !== beat);
  const prev = others.findLast((a) => a.beat < beat);
  const next = others.find((a) => a.beat > beat);
  let lo = prev ? prev.t + Math.max(PIN_GAP, (beat - prev.beat) * SHORTEST_BEAT) : 0;
  let hi = next ? next.t - Math.max(PIN_GAP, (next.beat - beat) * SHORTEST_BEAT) : duration;
  if (prev) hi = Math.min(hi, prev.t + (beat - prev.beat) * LONGEST_BEAT);
  if (next) lo = Math.max(lo, next.t - (next.beat - beat) * LONGEST_BEAT);
  if (!(lo <= hi)) return null;
  return [...others, { t: Math.min(hi, Math.max(lo, t)), beat }].sort((a, b) => a.t - b.t);
}

/** A double-click on a pinned bar line unpins it, never leaving fewer than two anchors. */
export function bmUnpin(anchors: Anchors, beat: number): Anchors | null {
  if (anchors.length <= 2 || !anchors.some((a) => a.beat === beat)) return null;
  return anchors.filter((a) => a.beat !== beat);
}

/**
 * The bar line under the pointer at `x` (time `t`), or null: of the nearest bar line and its
 * neighbours, the first drawn within `LINE_GRAB_PX` of it. `xOf` places a time on the canvas.
 */
export function bmLineNear(
  anchors: Anchors,
  guess: number,
  beatsPerBar: number,
  t: FileSec,
  x: number,
  xOf: (t: FileSec) => number,
): number | null {
  const k = beatsPerBar * Math.round(bmBeatAt(anchors, guess, t) / beatsPerBar) || 0;
  for (const line of [k - beatsPerBar, k, k + beatsPerBar]) {
    if (Math.abs(xOf(bmTimeAt(anchors, guess, line)) - x) <= LINE_GRAB_PX) return line;
  }
  return null;
}

/**
 * How far a clip moves so that its file's downbeats land on bar lines: `d` is the file's beat at
 * the clip's start less the clip's start beat. At most half a bar, or up to a bar later where an
 * earlier start would fall before the timeline's beginning.
 */
export function lineUpShift(d: number, startBeat: number, beatsPerBar: number): number {
  let r = d - beatsPerBar * Math.round(d / beatsPerBar);
  if (startBeat + r < 0) r += beatsPerBar;
  return r;
}
