import { beforeEach, describe, expect, it } from 'vitest';

import { editPoints, nextPoint, prevPoint, stepTarget, type Jump, type Position } from './jumps';
import { clipAt, freshProject, select } from '../edit/testing/project';
import { editor } from '../model/editor';
import { state } from '../model/project';

const stopped = (beat: number): Position => ({ beat, playing: false, now: 0 });
const playing = (beat: number, now: number): Position => ({ beat, playing: true, now });

beforeEach(() => freshProject(2));

describe('stepping a bar or a beat', () => {
  it.each<[string, number, number, Position, Jump | null, number]>([
    ['back from a bar line, stopped, to the bar before', 120, -4, stopped(8), null, 4],
    ['back from inside a bar to its start', 120, -4, stopped(9.5), null, 8],
    ['back from beat 0 stays at 0', 120, -4, stopped(0), null, 0],
    ['forward from a bar line to the next', 120, 4, stopped(8), null, 12],
    ['forward from inside a bar', 120, 4, stopped(9.5), null, 12],
    // Playing, the first press goes to the bar line just passed…
    ['back while playing', 120, -4, playing(9.5, 0), null, 8],
    // …and the second, just after playback crossed the next line, goes two bars back from there.
    ['back again within 4 s, just past the next bar line', 120, -4, playing(12.1, 2500), { beat: 8, at: 0 }, 4],
    ['back again after 4 s', 120, -4, playing(12.1, 4100), { beat: 8, at: 0 }, 8],
    // At 300 BPM the 0.3 s slack spans 1.5 beats: the three multiples next to the position are all
    // too close, and the answer is further back (not beat 0).
    ['a beat back at 300 BPM while playing', 300, -1, playing(10.2, 0), null, 8],
    ['a beat back at 300 BPM, again within 4 s', 300, -1, playing(10.4, 300), { beat: 8, at: 0 }, 7],
  ])('%s', (_, bpm, step, from, last, target) => {
    state.bpm = bpm;
    expect(stepTarget(step, from, last)).toBe(target);
  });
});

describe('edit points', () => {
  it('are the edges of the clips on the first selected clip’s track, with 0, each once', () => {
    const a = clipAt(0, 2, { length: 2 }); // beats 2 … 6
    clipAt(0, 6, { length: 3 }); // 6 … 12
    clipAt(1, 5, { length: 1 }); // 5 … 7, another track
    select(a);
    expect(editPoints()).toEqual([0, 2, 6, 12]);
  });

  it('follow the focused track without a selection, and all clips when that track has none', () => {
    clipAt(0, 2, { length: 2 });
    clipAt(1, 5, { length: 1 });
    editor.focusTrackId = state.tracks[1]!.id;
    expect(editPoints()).toEqual([0, 5, 7]);
    state.clips = state.clips.filter((c) => c.trackId !== state.tracks[1]!.id);
    expect(editPoints()).toEqual([0, 2, 6]);
  });

  it('are reached back and forth from between them', () => {
    const points = [0, 2, 6, 12];
    expect(prevPoint(points, stopped(6), null)).toBe(2);
    expect(prevPoint(points, stopped(0), null)).toBeNull();
    expect(nextPoint(points, stopped(6))).toBe(12);
    expect(nextPoint(points, stopped(12))).toBeNull();
  });
});
