import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { resetEditor } from '../model/editor';
import { newProjectState, replaceState } from '../model/project';
import { startFrameLoop } from './frame';

/** Playback of beats 0 … `end` that the test moves by hand. */
const playback = vi.hoisted(() => ({ beat: 0, playing: false, end: Infinity, stops: 0 }));
vi.mock('../audio/playback', () => ({
  isPlaying: () => playback.playing,
  currentBeat: () => playback.beat,
  followPlayback: () => {
    if (playback.playing && playback.beat >= playback.end) {
      playback.stops++;
      playback.playing = false;
    }
  },
  meterPeak: () => 0,
}));
import { view } from './view';

/** A window whose display frames the test runs by hand, visible or hidden. */
function fakeWindow(hidden: boolean) {
  const frames: Array<() => void> = [];
  const listeners = new Map<string, () => void>();
  vi.stubGlobal('requestAnimationFrame', (fn: () => void) => frames.push(fn));
  vi.stubGlobal('cancelAnimationFrame', () => {});
  vi.stubGlobal('document', {
    hidden,
    activeElement: null,
    getElementById: () => null,
    addEventListener: (type: string, fn: () => void) => listeners.set(type, fn),
    removeEventListener: (type: string) => listeners.delete(type),
  });
  return {
    /** Runs the frame that was requested last; returns how many are now waiting. */
    runFrame(): number {
      frames.shift()!();
      return frames.length;
    },
    pending: () => frames.length,
  };
}

function fakePlayback(end: number) {
  Object.assign(playback, { beat: 0, playing: true, end, stops: 0 });
  return playback;
}

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  view.dirty = true;
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('the frame loop', () => {
  it('goes on when a painter throws, says so once, and still paints the rest', () => {
    const win = fakeWindow(false);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let rulers = 0;
    const stop = startFrameLoop({
      drawTimeline: () => {
        throw new Error('broken clip');
      },
      drawRuler: () => rulers++,
    });
    for (let i = 0; i < 5; i++) expect(win.runFrame()).toBe(1);
    expect(error).toHaveBeenCalledTimes(1);
    expect(String(error.mock.calls[0])).toContain('timeline');
    expect(rulers).toBe(5);
    // It keeps asking for a repaint until the painter succeeds.
    expect(view.dirty).toBe(true);
    stop();
    error.mockRestore();
  });

  it('stops playback at its end on a frame', () => {
    const win = fakeWindow(false);
    const playback = fakePlayback(16);
    const stop = startFrameLoop({ drawTimeline: () => {}, drawRuler: () => {} });
    playback.beat = 15.9;
    win.runFrame();
    expect(playback.stops).toBe(0);
    playback.beat = 16;
    win.runFrame();
    expect(playback.stops).toBe(1);
    stop();
  });

  it('stops playback at its end while the window is hidden and gets no frames', () => {
    vi.useFakeTimers();
    const win = fakeWindow(true);
    const playback = fakePlayback(16);
    const stop = startFrameLoop({ drawTimeline: () => {}, drawRuler: () => {} });
    playback.beat = 17;
    vi.advanceTimersByTime(300);
    expect(playback.stops).toBe(1);
    expect(win.pending()).toBe(1);
    stop();
  });
});
