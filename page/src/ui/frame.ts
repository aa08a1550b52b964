// The display-frame loop: ends playback at its end, turns the page when the playhead runs off
// the right of the view, paints the meters while they move, and repaints the timeline, ruler and
// clock when something changed or while playing.

import { currentBeat, followPlayback, isPlaying } from '../audio/playback';
import { editor } from '../model/editor';
import { beatToX } from '../model/geometry';
import { updateClock } from './clock';
import { drawMeters } from './meters';
import { metersLive, setMetersLive } from './meterList';
import { laneSize, settleView, syncHScroll } from './scrolling';
import { view } from './view';

/** The page turns once the playhead passes this much of the view's width, */
const TURN_AT = 0.92;
/** and puts it this far from the left. */
const TURN_TO = 0.08;
/** How often a hidden window, which gets no frames, checks whether playback reached its end. */
const HIDDEN_CHECK_MS = 250;

/**
 * What the loop has done since start-up: frames run, meter steps and repaints. Only read (by
 * tests and measurements) to tell a quiet loop from a busy one.
 */
export const loopCounts = { frames: 0, meterSteps: 0, repaints: 0 };

export interface Painters {
  drawTimeline(): void;
  drawRuler(): void;
}

/** Ends playback at its end; returns whether it still plays. */
function checkEnd(): boolean {
  followPlayback();
  return isPlaying();
}

/** While playing, turn the page so the playhead stays in view (not while a drag holds the view). */
function followPlayhead(): void {
  if (view.drag) return;
  const W = laneSize().width;
  const b = currentBeat();
  const x = beatToX(b);
  if (x > TURN_AT * W || x < 0) {
    editor.scrollX = Math.max(0, b * editor.pxPerBeat - TURN_TO * W);
    syncHScroll();
  }
}

/**
 * Starts the loop; the returned function stops it. A painter that throws is logged once (until it
 * paints again) and never stops the loop: the next frame is always requested.
 */
export function startFrameLoop(painters: Painters): () => void {
  const failing = new Set<string>();
  const guarded = (name: string, paint: () => void): boolean => {
    try {
      paint();
      failing.delete(name);
      return true;
    } catch (error) {
      if (!failing.has(name)) console.error(`Painting the ${name} failed:`, error);
      failing.add(name);
      return false;
    }
  };

  let request = 0;
  const frame = (): void => {
    request = requestAnimationFrame(frame);
    loopCounts.frames++;
    let playing = false;
    guarded('playhead', () => {
      playing = checkEnd();
      if (playing) followPlayhead();
    });
    if (playing || metersLive()) {
      loopCounts.meterSteps++;
      guarded('meters', () => setMetersLive(drawMeters()));
    }
    if (view.dirty || playing) {
      loopCounts.repaints++;
      settleView();
      const painted = [
        guarded('timeline', painters.drawTimeline),
        guarded('ruler', painters.drawRuler),
        guarded('clock', updateClock),
      ];
      if (painted.every(Boolean)) view.dirty = false;
    }
  };
  request = requestAnimationFrame(frame);

  // A hidden window gets no display frames, but its playback must still stop at the end.
  let hiddenTimer: ReturnType<typeof setInterval> | undefined;
  const onVisibility = (): void => {
    clearInterval(hiddenTimer);
    hiddenTimer = document.hidden ? setInterval(() => guarded('playhead', checkEnd), HIDDEN_CHECK_MS) : undefined;
  };
  document.addEventListener('visibilitychange', onVisibility);
  onVisibility();

  return () => {
    cancelAnimationFrame(request);
    clearInterval(hiddenTimer);
    document.removeEventListener('visibilitychange', onVisibility);
  };
}
