// Moving the playhead from the keys and the transport's buttons: to the start and end, between
// clip edges (⇤ ⇥), by bars or beats (← →) and between markers (Alt+← →). The targets come from
// ui/jumps.ts; every jump remembers where it went, so the next one back can pass over it.

import { editPoints, nextPoint, prevPoint, stepTarget, type Jump, type Position } from './jumps';
import { laneSize, setScrollX } from './scrolling';
import { currentBeat, isPlaying, seek } from '../audio/playback';
import { editor } from '../model/editor';
import { projectEnd } from '../model/extent';
import { beatToX } from '../model/geometry';
import { toast } from '../model/messages';
import { state } from '../model/project';
import type { Beats } from '../model/units';

/** Within this many pixels of the view's right edge a beat counts as out of sight. */
const EDGE_PX = 20;
/** A revealed beat sits this far into the view. */
const REVEAL_AT = 0.2;

let lastJump: Jump | null = null;

function position(): Position {
  return { beat: isPlaying() ? currentBeat() : editor.playhead, playing: isPlaying(), now: performance.now() };
}

/** Where the music is: the live play position while playing, else the playhead. */
export function positionBeat(): Beats {
  return position().beat;
}

/** Scrolls so that `b` is in sight, at a fifth of the width, when it is left of the view or near its right edge. */
export function revealBeat(b: Beats): void {
  const x = beatToX(b);
  const width = laneSize().width;
  if (x >= 0 && x <= width - EDGE_PX) return;
  setScrollX(b * editor.pxPerBeat - width * REVEAL_AT);
}

/** Moves the playhead to `b` (playback jumps there while playing) and brings it into sight. */
export function jumpTo(b: Beats): void {
  lastJump = { beat: b, at: performance.now() };
  seek(b);
  revealBeat(b);
}

/** ⇤ and ⇥: the previous or next edge of a clip on the current track. */
export function jumpEdit(dir: -1 | 1): void {
  const from = position();
  const points = editPoints();
  const target = dir < 0 ? prevPoint(points, from, lastJump) : nextPoint(points, from);
  if (target === null) toast(dir < 0 ? 'Already at the start' : 'No more edits after this');
  else jumpTo(target);
}

/** ← and →: `step` beats (a bar or a beat), back when negative. */
export function stepPlayhead(step: Beats): void {
  jumpTo(stepTarget(step, position(), lastJump));
}

/** Alt+← and Alt+→: the previous or next marker. */
export function jumpMarker(dir: -1 | 1): void {
  if (state.markers.length === 0) {
    toast('No markers yet (M adds one)');
    return;
  }
  const from = position();
  const beats = state.markers.map((m) => m.beat).sort((a, b) => a - b);
  const target = dir < 0 ? prevPoint(beats, from, lastJump) : nextPoint(beats, from);
  if (target === null) toast(dir < 0 ? 'No marker before this' : 'No marker after this');
  else jumpTo(target);
}

/** Home and ⏮: the playhead to 0 and the view to the start. */
export function goToStart(): void {
  jumpTo(0);
  setScrollX(0);
}

/** ⏭ shows the end it goes to; the End key leaves the view where it is. */
export function goToEnd(reveal: boolean): void {
  const end = projectEnd();
  if (reveal) jumpTo(end);
  else {
    lastJump = { beat: end, at: performance.now() };
    seek(end);
  }
}

/** Where keyboard zoom keeps its beat: the playhead when it is on screen, else the middle. */
export function playheadAnchor(): number {
  const x = beatToX(isPlaying() ? currentBeat() : editor.playhead);
  const width = laneSize().width;
  return x >= 0 && x <= width ? x : width / 2;
}
