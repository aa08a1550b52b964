import { describe, expect, it } from 'vitest';

import { faderDb, faderGain, VOL_MIN_DB } from './faders';

describe('faders', () => {
  it.each([
    [VOL_MIN_DB, 0],
    [-60.95, 0],
    [-60.9, 10 ** (-60.9 / 20)],
    [0, 1],
    [12, 10 ** (12 / 20)],
    // A value past the top (a typed field, a file) is held at +12 dB.
    [20, 10 ** (12 / 20)],
  ])('a slider at %d dB gives gain %f', (value, gain) => {
    expect(faderGain(value)).toBeCloseTo(gain, 12);
  });

  it('shows silence and levels under the scale at the bottom', () => {
    expect(faderDb(0)).toBe(VOL_MIN_DB);
    expect(faderDb(1e-5)).toBe(VOL_MIN_DB);
    expect(faderDb(0.5)).toBeCloseTo(-6.0206, 4);
  });
});
