import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { duplicateSelection, repeatSelection } from './repeat';
import { clipAt, freshProject, ids, messages, select } from './testing/project';
import { editor } from '../model/editor';
import { state } from '../model/project';

beforeEach(() => {
  freshProject(2);
});

const starts = () => state.clips.map((c) => c.startBeat);

describe('repeating', () => {
  it('a 6-beat clip at beat 10 four times adds copies at 16, 22 and 28', () => {
    // 3 s at 120 BPM.
    const c = clipAt(0, 10, { length: 3 });
    select(c);
    repeatSelection(4);
    expect(starts()).toEqual([10, 16, 22, 28]);
    expect([...editor.selection]).toEqual([c.id]);
    expect(messages()).toEqual(['Repeated 4 times — Ctrl+Z to undo']);
    undo();
    expect(starts()).toEqual([10]);
  });

  it('lays copies of the whole selection back to back, each pass with its own groups', () => {
    select(clipAt(0, 0, { group: 'g1' }), clipAt(1, 4, { group: 'g1' }));
    repeatSelection(3);
    // The selection spans 0 … 12.
    expect(starts()).toEqual([0, 4, 12, 16, 24, 28]);
    const [a, b, c, d, e, f] = state.clips.map((x) => x.group);
    expect([a, b]).toEqual(['g1', 'g1']);
    expect(d).toBe(c);
    expect(f).toBe(e);
    expect(new Set([a, c, e]).size).toBe(3);
  });

  it.each([
    ['nothing selected', [], 4, ['Select a clip to repeat']],
    ['once', [0], 1, []],
  ])('%s changes nothing', (_, selected, times, said) => {
    const c = clipAt(0, 0);
    select(...selected.map(() => c));
    repeatSelection(times);
    expect(messages()).toEqual(said);
    expect(canUndo()).toBe(false);
  });
});

describe('duplicating', () => {
  it('puts one copy right after the selection and selects it', () => {
    const a = clipAt(0, 2);
    const b = clipAt(1, 6);
    select(a, b);
    duplicateSelection();
    // 2 … 14 spans 12 beats.
    expect(starts()).toEqual([2, 6, 14, 18]);
    expect([...editor.selection]).toEqual(ids(state.clips.slice(2)));
    expect(state.clips[3]!.trackId).toBe(b.trackId);
  });

  it('needs a selection', () => {
    duplicateSelection();
    expect(messages()).toEqual(['Select a clip to duplicate']);
    expect(canUndo()).toBe(false);
  });
});
