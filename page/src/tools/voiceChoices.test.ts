import { describe, expect, it } from 'vitest';

import { cleanupArgs, harmonyPans, pitchSteps, tuneSpeedMs, type CleanupChoices } from './voiceChoices';

describe('tuneSpeedMs', () => {
  it.each([
    [0, 400],
    [45, 121],
    [50, 100],
    [90, 4],
    [100, 0],
  ])('effect %d pulls notes in over %d ms', (effect, ms) => {
    expect(tuneSpeedMs(effect)).toBe(ms);
  });
});

describe('cleanupArgs', () => {
  const none: CleanupChoices = { noise: 'off', room: 'off', breaths: 0, plosives: false, clicks: false };
  it.each<[string, Partial<CleanupChoices>, string[] | null]>([
    [
      'the defaults',
      { noise: 'medium', breaths: 10, plosives: true, clicks: true },
      ['--noise', 'medium', '--room', 'off', '--breaths', '10', '--plosives', '--clicks'],
    ],
    ['only the room', { room: 'strong' }, ['--noise', 'off', '--room', 'strong', '--breaths', '0']],
    ['only the clicks', { clicks: true }, ['--noise', 'off', '--room', 'off', '--breaths', '0', '--clicks']],
    ['nothing at all', {}, null],
  ])('%s', (_, changes, args) => {
    expect(cleanupArgs({ ...none, ...changes })).toEqual(args);
  });
});

describe('harmonyPans', () => {
  it.each<[string, string[], boolean, number[]]>([
    ['a lone harmony sits in the middle', ['3up'], true, [0]],
    ['two spread to the edges', ['3up', '3down'], true, [-0.6, 0.6]],
    ['three spread evenly in tick order', ['3up', '5up', '3down'], true, [-0.6, 0, 0.6]],
    ['unspread all sit in the middle', ['3up', '5up', '3down'], false, [0, 0, 0]],
    ['doubles go hard apart, the first left, whatever the spread', ['dbl1', 'dbl2'], false, [-0.7, 0.7]],
    ['doubles do not count among the spread harmonies', ['3up', 'dblL', '3down', 'dblR'], true, [-0.6, -0.7, 0.6, 0.7]],
  ])('%s', (_, voices, spread, pans) => {
    harmonyPans(voices, spread).forEach((pan, i) => expect(pan).toBeCloseTo(pans[i]!, 12));
  });
});

describe('pitchSteps', () => {
  it('keeps the key with whole octaves only; otherwise every semitone from -24 to 24', () => {
    expect(pitchSteps(true)).toEqual([-24, -12, 0, 12, 24]);
    const all = pitchSteps(false);
    expect([all.length, all[0], all.at(-1)]).toEqual([49, -24, 24]);
  });
});
