// Where the navigation keys and buttons jump to: the edges of clips (⇤ ⇥), whole bars or beats
// (← →) and markers (Alt+← →). Each target is worked out from the position and the last jump;
// the jump itself (`jumpTo`) moves the playhead and the view.
//
// Going back while playing has a catch: playback moves on between two presses, so a plain
// "previous point" would land on the point the last press went to, again and again. So points
// within a moment of the position are passed over, and for a few seconds after a jump, so is the
// point that jump went to.

import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { state } from '../model/project';
import { beatToSec, secToBeat } from '../model/tempoMap';
import type { Beats } from '../model/units';

/** What a jump starts from: the live position while playing, else the playhead. */
export interface Position {
  readonly beat: Beats;
  readonly playing: boolean;
  /** A monotonic clock, in milliseconds. */
  readonly now: number;
}

export interface Jump {
  readonly beat: Beats;
  readonly at: number;
}

/** While playing, points this close behind the position count as where it is. */
const PLAYING_SLACK_SEC = 0.3;
const STOPPED_SLACK = 0.0001;
/** A jump back this soon after the last one passes over where that one went. */
const JUMP_MEMORY_MS = 4000;
/** Ahead: points closer than this are where the position is. */
const AHEAD = 0.0001;
const SAME = 1e-9;

const round6 = (b: number) => Math.round(b * 1e6) / 1e6;

/**
 * Beat 0 and the starts and ends of the clips on the current track (the first selected clip's,
 * else the focused one), or of all clips when that track has none. Sorted, each once.
 */
export function editPoints(): Beats[] {
  const first = state.clips.find((c) => editor.selection.has(c.id));
  const trackId = first?.trackId ?? editor.focusTrackId;
  const own = state.clips.filter((c) => c.trackId === trackId);
  const clips = own.length > 0 ? own : state.clips;
  const points = new Set<number>([0]);
  for (const c of clips) {
    points.add(round6(c.startBeat));
    points.add(round6(clipEnd(c)));
  }
  return [...points].sort((a, b) => a - b);
}

/** How far behind the position a point must lie to count as before it. */
function slackOf(from: Position): Beats {
  if (!from.playing) return STOPPED_SLACK;
  return from.beat - secToBeat(Math.max(0, beatToSec(from.beat) - PLAYING_SLACK_SEC));
}

/** The last of the sorted `points` before the position, by the rule above; null for none. */
export function prevPoint(points: readonly Beats[], from: Position, last: Jump | null): Beats | null {
  const limit = from.beat - slackOf(from);
  const skip = from.playing && last && from.now - last.at <= JUMP_MEMORY_MS ? last.beat : null;
  for (let i = points.length - 1; i >= 0; i--) {
    const p = points[i]!;
    if (p < limit && (skip === null || Math.abs(p - skip) > SAME)) return p;
  }
  return null;
}

/** The first of the sorted `points` ahead of the position; null for none. */
export function nextPoint(points: readonly Beats[], from: Position): Beats | null {
  return points.find((p) => p > from.beat + AHEAD) ?? null;
}

/**
 * A step of `size` beats (a bar or a beat) back or forward: the multiples of the size are the
 * points. Going back, every multiple below the position counts, not only the few nearest it, so
 * neither the slack of a fast tempo nor the passed-over last jump can leave none (which would
 * send a playing playhead to 0). Only the two highest below the slack can be the answer.
 */
export function stepTarget(step: Beats, from: Position, last: Jump | null): Beats {
  const size = Math.abs(step);
  if (step > 0) return (Math.floor(from.beat / size + 1e-6) + 1) * size;
  const top = Math.ceil((from.beat - slackOf(from)) / size) - 1;
  const points = [top - 1, top, top + 1].filter((k) => k >= 0).map((k) => k * size);
  return prevPoint(points, from, last) ?? 0;
}
