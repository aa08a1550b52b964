import { describe, expect, it } from 'vitest';

import { filterFreqs, fxTail, masterSliderDb, masterSliderGain, trackLevel } from './mixer';
import { makeTrack, type Track } from './project';

function track(fields: Partial<Track> = {}): Track {
  return { ...makeTrack(), ...fields };
}

describe('trackLevel', () => {
  it('silences muted tracks, and every unsoloed track while any is soloed', () => {
    const cases: Array<[mute: boolean, solo: boolean, anySolo: boolean, level: number]> = [
      [false, false, false, 0.7],
      [true, false, false, 0],
      [false, false, true, 0],
      [true, false, true, 0],
      [false, true, true, 0.7],
      // Soloed and muted stays silent.
      [true, true, true, 0],
    ];
    for (const [mute, solo, anySolo, level] of cases) {
      expect(trackLevel(track({ volume: 0.7, mute, solo }), anySolo), `mute ${mute} solo ${solo}`).toBe(level);
    }
  });
});

describe('filterFreqs', () => {
  it('sweeps the low-pass down from nyquist and the high-pass up from 20 Hz, both open at 0', () => {
    const cases: Array<[f: number, lp: number, hp: number]> = [
      [0, 24000, 0],
      [-1, 24000 / 1024, 0],
      [-0.5, 24000 / 32, 0],
      [1, 24000, 20 * 2 ** 9.5],
      [0.2, 24000, 20 * 2 ** 1.9],
      [3, 24000, 20 * 2 ** 9.5],
      [-7, 24000 / 1024, 0],
    ];
    for (const [f, lp, hp] of cases) {
      const freqs = filterFreqs(f, 24000);
      expect(freqs.lp, `lp at ${f}`).toBeCloseTo(lp, 9);
      expect(freqs.hp, `hp at ${f}`).toBeCloseTo(hp, 9);
    }
    expect(filterFreqs(-1).lp).toBeCloseTo(22050 / 1024, 9);
  });
});

describe('fxTail', () => {
  it('is the longest ring-out of any track, the echo capped at 15 s', () => {
    const dry = track();
    const room = track();
    room.fx.reverb = { on: true, size: 2.5, mix: 0.3 };
    const echo = track();
    // 0.5 feedback: ln(0.001)/ln(0.5) ≈ 9.97 repeats of a beat at 120 BPM.
    echo.fx.echo = { on: true, time: 1, feedback: 0.5, mix: 0.3 };
    const endless = track();
    endless.fx.echo = { on: true, time: 4, feedback: 0.99, mix: 0.3 };
    const noRepeats = track();
    noRepeats.fx.echo = { on: true, time: 4, feedback: 0, mix: 0.3 };

    expect(fxTail([], 120)).toBe(0);
    expect(fxTail([dry, noRepeats], 120)).toBe(0);
    expect(fxTail([dry, room], 120)).toBeCloseTo(2.6, 12);
    expect(fxTail([room, echo], 120)).toBeCloseTo(((Math.log(0.001) / Math.log(0.5) + 1) * 60) / 120, 12);
    expect(fxTail([echo, endless], 60)).toBe(15);
  });
});

describe('the master fader', () => {
  it('reads silence at its bottom and decibels elsewhere', () => {
    expect(masterSliderGain(-61)).toBe(0);
    expect(masterSliderGain(-60.95)).toBe(0);
    expect(masterSliderGain(-60.9)).toBeCloseTo(10 ** (-60.9 / 20), 15);
    expect(masterSliderGain(0)).toBe(1);
    expect(masterSliderGain(6)).toBeCloseTo(1.9953, 4);
    expect(masterSliderDb(0)).toBe(-61);
    expect(masterSliderDb(1e-6)).toBe(-61);
    expect(masterSliderDb(0.5)).toBeCloseTo(-6.0206, 4);
  });
});
