import { beforeEach, describe, expect, it } from 'vitest';

import { fmtBars, fmtDb, fmtPan, fmtTime, gainToDb, stripExt } from './formats';
import { newProjectState, replaceState, state } from './project';

beforeEach(() => replaceState(newProjectState()));

describe('display formats', () => {
  it('shows bars, beats and thousandths', () => {
    const cases: Array<[number, number, string]> = [
      [0, 4, '1.1.000'],
      [5.5, 4, '2.2.500'],
      [2.3, 4, '1.3.300'],
      [7.9999, 4, '2.4.999'],
      [6, 3, '3.1.000'],
      [-0.5, 4, '0.4.500'],
    ];
    for (const [beat, perBar, text] of cases) {
      state.beatsPerBar = perBar;
      expect(fmtBars(beat), `${beat} in ${perBar}`).toBe(text);
    }
  });

  it('shows minutes and seconds, with or without milliseconds', () => {
    const cases: Array<[number | null | undefined, boolean, string]> = [
      [65.25, true, '1:05.250'],
      [65.25, false, '1:05'],
      [0, true, '0:00.000'],
      [59.9996, true, '1:00.000'],
      [3599.5, false, '59:59'],
      [undefined, true, '—'],
      [null, false, '—'],
      [NaN, true, '—'],
      [Infinity, true, '—'],
    ];
    for (const [sec, ms, text] of cases) expect(fmtTime(sec, ms), `${sec} ${ms}`).toBe(text);
    expect(fmtTime(5)).toBe('0:05.000');
  });

  it('shows levels in dB and pan in percent', () => {
    expect(gainToDb(1e-4)).toBe(-Infinity);
    expect(gainToDb(10)).toBeCloseTo(20, 12);
    const levels: Array<[number, string]> = [
      [0, '-Inf dB'],
      [0.5, '-6.0 dB'],
      [1, '0.0 dB'],
      [0.9995, '0.0 dB'],
      [1.005, '0.0 dB'],
      [1.01, '+0.1 dB'],
      [2, '+6.0 dB'],
    ];
    for (const [g, text] of levels) expect(fmtDb(g), `gain ${g}`).toBe(text);
    const pans: Array<[number, string]> = [
      [0.004, 'Center'],
      [-0.004, 'Center'],
      [-0.35, '35% L'],
      [1, '100% R'],
    ];
    for (const [p, text] of pans) expect(fmtPan(p), `pan ${p}`).toBe(text);
  });

  it('strips only the last extension', () => {
    expect(['song.mp3', 'my.song.wav', 'noext', 'dir.v2/take'].map(stripExt)).toEqual([
      'song',
      'my.song',
      'noext',
      'dir',
    ]);
  });
});
