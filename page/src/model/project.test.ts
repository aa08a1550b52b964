import { describe, expect, it } from 'vitest';

import { CURVES, curveFn } from './curves';
import { defaultFx, fxOf } from './effects';
import { newId, nextUid, raiseUidPast } from './ids';
import { makeTrack, newProjectState, replaceState, state, TRACK_COLORS } from './project';

describe('identifiers', () => {
  it('share one growing counter across kinds', () => {
    const first = nextUid();
    expect([newId('t'), newId('c'), newId('g'), newId('m'), newId('tm')]).toEqual(
      ['t', 'c', 'g', 'm', 'tm'].map((prefix, i) => `${prefix}${first + i}`),
    );
  });

  it('move past loaded numbers and never back', () => {
    raiseUidPast(nextUid() + 40);
    const raised = nextUid();
    raiseUidPast(3);
    raiseUidPast(NaN);
    expect(nextUid()).toBe(raised);
    expect(newId('c')).toBe(`c${raised}`);
  });
});

describe('new tracks', () => {
  it('are numbered in the project and keep rotating colours across projects', () => {
    replaceState(newProjectState());
    const a = makeTrack();
    state.tracks.push(a);
    const b = makeTrack();
    expect([a.name, b.name]).toEqual(['Track 1', 'Track 2']);
    expect(TRACK_COLORS.indexOf(b.color as (typeof TRACK_COLORS)[number])).toBe(
      (TRACK_COLORS.indexOf(a.color as (typeof TRACK_COLORS)[number]) + 1) % 8,
    );
    replaceState(newProjectState());
    const c = makeTrack();
    expect(c.name).toBe('Track 1');
    expect(c.color).toBe(TRACK_COLORS[(TRACK_COLORS.indexOf(b.color as (typeof TRACK_COLORS)[number]) + 1) % 8]);
    expect(a.fx).toEqual(defaultFx());
    expect(a.fx).not.toBe(b.fx);
  });
});

describe('fxOf', () => {
  it('completes records saved before tone, filter and vocal settings existed, in place', () => {
    const old = {
      fx: { echo: { on: true, time: 0.5, feedback: 0.2, mix: 0.1 }, reverb: { on: false, size: 1, mix: 0.2 } },
    };
    const fx = fxOf(old);
    expect(fx).toBe(old.fx);
    expect(fx).toEqual({
      ...defaultFx(),
      echo: { on: true, time: 0.5, feedback: 0.2, mix: 0.1 },
      reverb: { on: false, size: 1, mix: 0.2 },
    });
    const none: { fx?: undefined } = {};
    expect(fxOf(none)).toEqual(defaultFx());
    expect(none.fx).toEqual(defaultFx());
  });
});

describe('fade shapes', () => {
  it('run from 0 to 1 with their own bend, and fall back to linear', () => {
    const atQuarter = {
      fast: 1 - 0.75 ** 3,
      linear: 0.25,
      slow: 0.25 ** 3,
      smooth: 0.5 - 0.5 * Math.cos(Math.PI / 4),
      sharp: 0.5 - 0.5 * 0.5 ** 3,
    };
    for (const [name, { fn }] of Object.entries(CURVES)) {
      expect([fn(0), fn(1)], name).toEqual([0, 1]);
      expect(fn(0.25), name).toBeCloseTo(atQuarter[name as keyof typeof atQuarter], 12);
    }
    expect(Object.values(CURVES).map((c) => c.label)).toEqual(['Fast', 'Linear', 'Slow', 'Smooth (S-curve)', 'Sharp']);
    for (const name of [undefined, null, 'wobbly', 'toString']) expect(curveFn(name)(0.3), String(name)).toBe(0.3);
  });
});
