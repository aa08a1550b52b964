import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { setBpm } from './tempo';
import { clipAt, freshProject, song } from './testing/project';
import { stretchSettled } from '../audio/stretchQueue';
import { rateKey } from '../model/stretchPlan';
import { editor } from '../model/editor';
import { makeTempoMarker, state } from '../model/project';
import { bpmAt } from '../model/tempoMap';

beforeEach(() => {
  freshProject(1);
});

describe('setting the project tempo', () => {
  it.each([
    [310, 300],
    [12, 40],
    [99.996, 100],
    [127.123, 127.12],
  ])('to %s sets %s', (typed, bpm) => {
    expect(setBpm(typed)).toBe(true);
    expect(state.bpm).toBe(bpm);
    undo();
    expect(state.bpm).toBe(120);
  });

  it.each([
    ['120.004 on a project at 120', 120.004],
    ['no number', NaN],
  ])('to %s changes nothing', (_, typed) => {
    expect(setBpm(typed)).toBe(false);
    expect(state.bpm).toBe(120);
    expect(canUndo()).toBe(false);
  });

  it('changes the tempo in force where it is asked: the start tempo or a tempo change', () => {
    const slow = makeTempoMarker(8, 90);
    const first = makeTempoMarker(16, 70);
    const second = makeTempoMarker(16, 100);
    state.tempos = [first, slow, second];
    setBpm(95, true, 12);
    setBpm(110, true, 4);
    // Of two changes on one beat, the later in the list is the one in force.
    setBpm(60, true, 30);
    expect(state.bpm).toBe(110);
    expect(state.tempos.map((m) => [m.id, m.bpm])).toEqual([
      [first.id, 70],
      [slow.id, 95],
      [second.id, 60],
    ]);
    expect([bpmAt(4), bpmAt(12), bpmAt(30)]).toEqual([110, 95, 60]);
  });

  it('where playback is by default, keeping the playhead on its beat', () => {
    state.tempos = [makeTempoMarker(8, 90)];
    editor.playhead = 10;
    setBpm(100);
    expect(state.tempos[0]!.bpm).toBe(100);
    expect(editor.playhead).toBe(10);
  });

  it('without an undo step when asked', () => {
    setBpm(140, false);
    expect(state.bpm).toBe(140);
    expect(canUndo()).toBe(false);
  });

  it('asks for the copies of the beat-matched songs at the new tempo', async () => {
    const src = song('s.wav', { bpm: 120 });
    clipAt(0, 0, {}, 's.wav');
    setBpm(150);
    await stretchSettled();
    expect([...src.stretches.keys()]).toEqual([rateKey(1.25)]);
  });
});
