import { beforeEach, describe, expect, it } from 'vitest';

import { freshProject } from '../edit/testing/project';
import { state } from '../model/project';
import { heightStep, wheelFactor } from './wheel';

beforeEach(() => {
  freshProject(2);
});

describe('wheelFactor', () => {
  it('gives the factor per notch for a notch in any unit, its inverse the other way', () => {
    const cases: Array<[deltaY: number, deltaX: number, mode: number, factor: number]> = [
      [-100, 0, 0, 1.15],
      [100, 0, 0, 1 / 1.15],
      // Lines of 33 px: three lines is about a notch.
      [-3, 0, 1, 1.15 ** 0.99],
      // A page counts 400 px, limited to 150.
      [-1, 0, 2, 1.15 ** 1.5],
      // Shift+wheel arrives sideways.
      [0, -100, 0, 1.15],
      [-10, 0, 0, 1.15 ** 0.1],
    ];
    for (const [deltaY, deltaX, deltaMode, factor] of cases) {
      expect(wheelFactor({ deltaY, deltaX, deltaMode }, 1.15), `${deltaY}/${deltaX} in mode ${deltaMode}`).toBeCloseTo(
        factor,
        9,
      );
    }
  });
});

describe('heightStep', () => {
  it('holds small factors back until the smallest track would change by a whole pixel', () => {
    state.tracks[0]!.height = 50;
    const f = 1.004; // 0.2 px on 50
    const steps = [heightStep(f, state.tracks), heightStep(f, state.tracks), heightStep(f, state.tracks)];
    expect(steps.slice(0, 2)).toEqual([1, 1]);
    expect(steps[2]).toBeCloseTo(f ** 3, 12);
    expect(heightStep(1.12, state.tracks)).toBe(1.12);
  });
});
