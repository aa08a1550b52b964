import { describe, expect, it } from 'vitest';

import { ENV_PARAM_NAMES, envDenorm, envNorm, envStepBeats, envValueAt } from './automation';
import { makeTrack, type AutomationParam, type AutomationPoint, type Track } from './project';

function track(env: Track['env'] = {}): Track {
  const t = makeTrack();
  t.pan = -0.4;
  t.fx.filter = 0.3;
  t.fx.eq = { bass: 4, treble: -2 };
  t.fx.echo.mix = 0.2;
  t.fx.reverb.mix = 0.6;
  t.env = env;
  return t;
}

const pts = (...p: Array<[number, number]>): AutomationPoint[] => p.map(([beat, v]) => ({ beat, v }));

describe('the value of an automation line', () => {
  it('is the knob without points (the fader stays out of the volume line)', () => {
    const t = track();
    const knobs: Record<AutomationParam, number> = {
      volume: 1,
      pan: -0.4,
      filter: 0.3,
      bass: 4,
      treble: -2,
      echo: 0.2,
      reverb: 0.6,
    };
    t.volume = 0.5;
    for (const param of ENV_PARAM_NAMES) expect(envValueAt(t, param, 3), param).toBe(knobs[param]);
  });

  it('holds a single point for the whole song, before and after it', () => {
    const t = track({ volume: pts([8, 0.5]) });
    for (const b of [0, 7.99, 8, 100]) expect(envValueAt(t, 'volume', b)).toBe(0.5);
  });

  it('runs straight between points, level beyond them, and steps where two points share a beat', () => {
    const t = track({ pan: pts([4, -1], [8, 1], [8, 0.2], [12, 0.6]) });
    const cases: Array<[number, number]> = [
      [0, -1],
      [4, -1],
      [6, 0],
      [7, 0.5],
      [9, 0.3],
      [12, 0.6],
      [20, 0.6],
    ];
    for (const [b, v] of cases) expect(envValueAt(t, 'pan', b), `beat ${b}`).toBeCloseTo(v, 12);
  });
});

describe('the lane mapping', () => {
  it('puts volume on a square-root law and the rest straight over their range, and inverts both', () => {
    expect(envNorm('volume', 1.5)).toBe(1);
    expect(envNorm('volume', 0.375)).toBeCloseTo(0.5, 12);
    expect(envNorm('bass', -15)).toBe(0);
    expect(envNorm('pan', 0)).toBe(0.5);
    for (const param of ENV_PARAM_NAMES) {
      for (const n of [0, 0.2, 0.5, 1]) expect(envNorm(param, envDenorm(param, n)), param).toBeCloseTo(n, 12);
    }
    expect(envDenorm('echo', 1.7)).toBe(1);
    expect(envDenorm('volume', -1)).toBe(0);
  });
});

describe('the beats at which a line is scheduled', () => {
  it('steps a filter line every quarter beat: 17 steps from beat 0 to 4', () => {
    const beats = envStepBeats('filter', pts([0, -1], [4, 0]), 0, 4);
    expect(beats).toEqual(Array.from({ length: 17 }, (_, i) => i / 4));
  });

  it('takes the range ends and the points strictly inside for other lines, sorted without repeats', () => {
    const line = pts([1, 0], [3, 1], [6, 0.5], [9, 1]);
    expect(envStepBeats('volume', line, 3, 9)).toEqual([3, 6, 9]);
    expect(envStepBeats('volume', line, 2.5, 7)).toEqual([2.5, 3, 6, 7]);
    // A filter range off the quarter grid starts on its own beat, then follows the grid.
    expect(envStepBeats('filter', [], 0.1, 0.8)).toEqual([0.1, 0.25, 0.5, 0.75, 0.8]);
  });
});
