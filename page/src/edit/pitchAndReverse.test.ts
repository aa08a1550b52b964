import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo } from './editPath';
import { setClipPitch, toggleReverse } from './pitchAndReverse';
import { clipAt, freshProject, messages, select, song } from './testing/project';
import { stretchSettled } from '../audio/stretchQueue';
import { rateKey } from '../model/stretchPlan';

beforeEach(() => {
  freshProject(2);
});

describe('pitch and reverse', () => {
  it.each([
    [7.4, 7],
    [-20, -12],
    [15, 12],
    [0, undefined],
  ])('pitch %s sets %s on every selected clip', (semitones, pitch) => {
    const [a, b] = [clipAt(0, 0, { pitch: 3 }), clipAt(1, 0)];
    const unselected = clipAt(1, 8);
    select(a, b);
    setClipPitch(semitones);
    expect([a.pitch, b.pitch, unselected.pitch]).toEqual([pitch, pitch, undefined]);
    if (pitch === undefined) expect(a).not.toHaveProperty('pitch');
  });

  it.each([
    ['without a selection', () => select(), 5],
    ['to the pitch every selected clip has', () => select(clipAt(0, 0, { pitch: 5 })), 5],
    ['to no number', () => select(clipAt(0, 0)), NaN],
  ])('is no change %s', (_, setUp, semitones) => {
    setUp();
    setClipPitch(semitones);
    expect(canUndo()).toBe(false);
    expect(messages()).toEqual([]);
  });

  it('reverse follows the first selected clip: all on, then all off', () => {
    const [a, b] = [clipAt(0, 0), clipAt(1, 0, { reverse: true })];
    select(a, b);
    toggleReverse();
    expect([a.reverse, b.reverse]).toEqual([true, true]);
    toggleReverse();
    expect(a).not.toHaveProperty('reverse');
    expect(b).not.toHaveProperty('reverse');
  });

  it('asks for the pitched copy of the file, and gives it back when the clip plays backwards', async () => {
    const src = song('s.wav');
    select(clipAt(0, 0, {}, 's.wav'));
    setClipPitch(5);
    await stretchSettled();
    expect([...src.stretches.keys()]).toEqual([rateKey(2 ** (-5 / 12))]);
    toggleReverse();
    expect(src.stretches.size).toBe(0);
  });
});
