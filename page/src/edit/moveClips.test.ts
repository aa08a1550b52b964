import { beforeEach, describe, expect, it } from 'vitest';

import { clampDelta, clampRows, copyInPlace, placeMoved, type MoveOrigin } from './moveClips';
import { clipAt, freshProject } from './testing/project';
import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';

beforeEach(() => {
  freshProject(2);
});

const origins = (...clips: Clip[]): MoveOrigin[] =>
  clips.map((clip) => ({ clip, startBeat: clip.startBeat, row: state.tracks.findIndex((t) => t.id === clip.trackId) }));

describe('moving clips', () => {
  it('stops the earliest clip at beat 0, but never jumps a clip already before 0', () => {
    const o = origins(clipAt(0, 2), clipAt(1, 6));
    expect(clampDelta(o, -5)).toBe(-2);
    const early = origins(clipAt(0, -1), clipAt(1, 6));
    expect(clampDelta(early, -5)).toBe(0);
    expect(clampDelta(early, 3)).toBe(3);
  });

  it('keeps the topmost clip on the tracks and at most one row past them', () => {
    const o = origins(clipAt(0, 0), clipAt(1, 0));
    expect([clampRows(o, -3, 2), clampRows(o, 5, 2)]).toEqual([0, 2]);
  });

  it('adds tracks the clips need and removes them, last made first, when no longer needed', () => {
    const o = origins(clipAt(0, 0), clipAt(1, 0));
    const made: string[] = [];
    expect(placeMoved(o, 0, 2, made, 'Song')).toBe(true);
    expect(state.tracks.map((t) => t.name).slice(2)).toEqual(['Song', 'Song']);
    expect(placeMoved(o, 1, 1, made, 'Song')).toBe(true);
    expect(state.tracks.length).toBe(3);
    expect(o.map((x) => [x.clip.startBeat, state.tracks.findIndex((t) => t.id === x.clip.trackId)])).toEqual([
      [1, 1],
      [1, 2],
    ]);
    expect(placeMoved(o, 0, 0, made, 'Song')).toBe(true);
    expect([state.tracks.length, made]).toEqual([2, []]);
  });

  it('copies in place, selecting the copies, grouped apart from their originals', () => {
    const a = clipAt(0, 0, { group: 'g1' });
    const b = clipAt(1, 4, { group: 'g1' });
    const copies = copyInPlace([a, b]);
    expect(copies.map((c) => c.startBeat)).toEqual([0, 4]);
    expect(copies[0]!.group).toBe(copies[1]!.group);
    expect(copies[0]!.group).not.toBe('g1');
    expect([...editor.selection]).toEqual(copies.map((c) => c.id));
  });
});
