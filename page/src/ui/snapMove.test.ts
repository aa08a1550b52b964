import { beforeEach, describe, expect, it } from 'vitest';

import { clipAt, freshProject } from '../edit/testing/project';
import { editor } from '../model/editor';
import { snapMove } from './snapMove';

// 24 px a beat: edges catch within 8 px, a third of a beat.
beforeEach(() => {
  freshProject(2);
});

describe('snapMove', () => {
  it('lands a start or an end on a near edge, else the start on the grid', () => {
    clipAt(1, 10); // 8 beats: 10 … 18
    const none = new Set<string>();
    const cases: Array<[desired: number, length: number, snapMode: typeof editor.snapMode, result: number]> = [
      // The end 8 px short of the other clip's start: the end lands there, the start off the grid.
      [10 - 2.5 - 1 / 3 + 0.01, 2.5, 'beat', 7.5],
      [18.2, 4, 'beat', 18],
      [5.3, 2, 'beat', 5],
      [5.3, 2, 'off', 5.3],
      [5.3, 2, 'bar', 4],
      [0.2, 2, 'bar', 0],
    ];
    for (const [desired, length, mode, result] of cases) {
      editor.snapMode = mode;
      expect(snapMove(desired, length, none, false), `${desired} (${length}) ${mode}`).toBeCloseTo(result, 9);
    }
  });

  it('settles ties by order: 0, the playhead, clips in list order, a start before an end', () => {
    editor.snapMode = 'off';
    const none = new Set<string>();
    editor.playhead = 0.5;
    // 0.25 from both 0 and the playhead: 0 comes first.
    expect(snapMove(0.25, 1, none, false)).toBe(0);
    const a = clipAt(0, 20); // 20 … 28
    clipAt(1, 20.5);
    // Equally near both starts: the first clip in the list wins.
    expect(snapMove(20.25, 1, none, false)).toBe(20);
    // As near by its start as by its end: the start lands on the edge.
    expect(snapMove(19.75, 0.5, none, false)).toBe(20);
    // The moving clip is no candidate.
    expect(snapMove(20.25, 1, new Set([a.id]), false)).toBe(20.5);
  });

  it('uses the desired beat unchanged when snapping is skipped', () => {
    clipAt(0, 4);
    expect(snapMove(3.9, 1, new Set(), true)).toBe(3.9);
  });
});
