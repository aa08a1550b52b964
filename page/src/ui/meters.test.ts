import { describe, expect, it } from 'vitest';

import { floorLevel, peakDb, stepMeter, type MeterLevel } from './meters';

/** Runs frames 16 ms apart with the given peaks; returns the level after each. */
function run(level: MeterLevel, peaks: number[], start = 0): MeterLevel[] {
  return peaks.map((peak, i) => {
    stepMeter(level, peak, start + 16 * i);
    return { ...level };
  });
}

describe('level meters', () => {
  it('reads a peak in dB between the floor and above', () => {
    const cases: Array<[number, number]> = [
      [1, 0],
      [0.5, 20 * Math.log10(0.5)],
      [2, 20 * Math.log10(2)],
      [0.001, -60],
      [0.0001, -60],
      [0, -60],
    ];
    for (const [peak, db] of cases) expect(peakDb(peak), `peak ${peak}`).toBeCloseTo(db, 9);
  });

  it('rises at once and falls by at most 1.5 dB a frame', () => {
    const level = floorLevel();
    const [rise, fall1, fall2, again] = run(level, [1, 0, 0.5, 1]);
    expect(rise!.db).toBe(0);
    expect(fall1!.db).toBe(-1.5);
    expect(fall2!.db).toBe(-3);
    expect(again!.db).toBe(0);
  });

  it('holds the peak for 1200 ms, then lets it fall 1 dB a frame to the floor, and goes idle', () => {
    const level = floorLevel();
    stepMeter(level, 1, 0);
    expect(stepMeter(level, 0, 1200)).toBe(true);
    expect(level.hold).toBe(0);
    stepMeter(level, 0, 1201);
    expect(level.hold).toBe(-1);
    stepMeter(level, 0, 1217);
    expect(level.hold).toBe(-2);
    // A new, lower peak does not reset the hold's wait.
    stepMeter(level, 0.1, 1233);
    expect(level.hold).toBe(-3);

    let live = true;
    let frames = 0;
    for (let t = 1249; live; t += 16, frames++) live = stepMeter(level, 0, t);
    expect(level).toMatchObject({ db: -60, hold: -60 });
    expect(frames).toBe(57);
  });

  it('takes a peak at or above the hold as the new hold at once', () => {
    const level = floorLevel();
    stepMeter(level, 0.5, 0);
    stepMeter(level, 1, 100);
    expect(level).toEqual({ db: 0, hold: 0, holdAt: 100 });
  });
});
