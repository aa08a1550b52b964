import { beforeEach, describe, expect, it } from 'vitest';

import { makeTempoMarker, newProjectState, replaceState, state, type TempoMarker } from './project';
import { beatToSec, bpmAt, secToBeat, spb, tempoSegs } from './tempoMap';

function project(bpm: number, tempos: Array<[beat: number, bpm: number, ramp?: boolean]>): void {
  replaceState({ ...newProjectState(), bpm, tempos: tempos.map(([b, t, r]) => makeTempoMarker(b, t, r)) });
}

// Spread evenly over [lo, hi) without a random generator, so failures repeat.
function spread(lo: number, hi: number, n = 400): number[] {
  return Array.from({ length: n }, (_, i) => lo + (hi - lo) * ((i * 0.6180339887498949) % 1));
}

function expectNear(actual: number, expected: number, what: string): void {
  expect(Math.abs(actual - expected), `${what}: ${actual} vs ${expected}`).toBeLessThan(
    1e-9 * Math.max(1, Math.abs(expected)),
  );
}

beforeEach(() => replaceState(newProjectState()));

describe('the tempo map', () => {
  it('converts linearly without tempo markers, before beat 0 too', () => {
    project(90, []);
    for (const b of [-4, 0, 1, 7.25, 1000]) {
      expectNear(beatToSec(b), (b * 60) / 90, `beat ${b}`);
      expectNear(secToBeat((b * 60) / 90), b, `back to beat ${b}`);
    }
    expect(bpmAt(-3)).toBe(90);
    expect(spb(5)).toBeCloseTo(60 / 90, 12);
  });

  it('glides from 120 to 60 BPM over 8 beats and runs steady after the marker', () => {
    project(120, [[8, 60, true]]);
    expect(beatToSec(8)).toBeCloseTo(5.545177, 6);
    expectNear(secToBeat(beatToSec(8)), 8, 'secToBeat of the marker time');
    expect(bpmAt(4)).toBeCloseTo(90, 12);
    expect(bpmAt(8)).toBe(60);
    expect(bpmAt(0)).toBe(120);
    for (const b of [8, 9, 12.5, 40]) expectNear(beatToSec(b + 1) - beatToSec(b), 1, `beat ${b} lasts 1 s`);
  });

  it('treats a ramp into the same tempo as steady', () => {
    project(100, [
      [8, 100, true],
      [16, 150],
    ]);
    const [first] = tempoSegs();
    expect(first!.ramp).toBe(false);
    expectNear(beatToSec(8), 4.8, 'beat 8 at a steady 100 BPM');
  });

  it('keeps the last tempo beyond the last marker and extends linearly', () => {
    project(120, [
      [4, 150],
      [12, 80, true],
    ]);
    expect(bpmAt(12)).toBe(80);
    expect(bpmAt(500)).toBe(80);
    expectNear(beatToSec(112) - beatToSec(12), (100 * 60) / 80, '100 beats at 80 BPM');
  });

  it('ignores markers at beat 0 or before, and lets the later of two markers on one beat win', () => {
    project(120, [
      [0, 60],
      [-2, 200],
      [4, 90],
      [4, 140],
    ]);
    const segs = tempoSegs();
    expect(segs.map((s) => [s.beat, s.bpm, s.len])).toEqual([
      [0, 120, 4],
      [4, 90, 0],
      [4, 140, Infinity],
    ]);
    expect(bpmAt(4)).toBe(140);
    expectNear(beatToSec(6), 2 + (2 * 60) / 140, 'after the duplicate marker');
    expectNear(secToBeat(2), 4, 'the duplicate marker time');
  });

  it('uses marker list order, not beat order, only to break ties', () => {
    project(120, [
      [16, 60],
      [8, 180],
    ]);
    expect(bpmAt(10)).toBe(180);
    expect(bpmAt(20)).toBe(60);
  });

  it('inverts exactly across ramps, steady segments, duplicate markers and negative beats', () => {
    project(128, [
      [4, 140, true],
      [8, 140],
      [8, 96],
      [12, 70, true],
      [20, 170, true],
      [20.5, 171, true],
      [32, 90],
    ]);
    for (const b of spread(-16, 64)) expectNear(secToBeat(beatToSec(b)), b, `beat ${b}`);
    for (const t of spread(-8, 40)) expectNear(beatToSec(secToBeat(t)), t, `second ${t}`);
  });

  it('sees an edit at once: a new start tempo, a replaced marker list', () => {
    project(120, []);
    expect(beatToSec(8)).toBe(4);
    state.bpm = 60;
    expect(beatToSec(8)).toBe(8);
    state.tempos = [makeTempoMarker(4, 120)];
    expect(beatToSec(8)).toBe(6);
    const moved: TempoMarker = { ...state.tempos[0]!, beat: 6 };
    state.tempos = [moved];
    expect(beatToSec(8)).toBe(7);
    replaceState(newProjectState());
    expect(beatToSec(8)).toBe(4);
  });
});

describe('an in-place change to the tempo list', () => {
  it('is refused at once, so no conversion is ever left stale', () => {
    project(120, [[8, 60]]);
    const before = beatToSec(16);
    const list = state.tempos as TempoMarker[];
    expect(() => list.push(makeTempoMarker(4, 200))).toThrow(TypeError);
    expect(() => ((list[0] as { bpm: number }).bpm = 90)).toThrow(TypeError);
    expect(beatToSec(16)).toBe(before);
    // Assigning a new list is the way, and it is seen at once.
    state.tempos = [...state.tempos, makeTempoMarker(4, 60)];
    expect(beatToSec(16)).toBeCloseTo(2 + 12, 12);
  });
});
