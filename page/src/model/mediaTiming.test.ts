import { describe, expect, it } from 'vitest';

import { mediaTiming } from './mediaTiming';
import { buildTempoSegs, tempoMapOf } from './tempoMap';

const at120 = tempoMapOf(buildTempoSegs(120, []));
/** 120 BPM, then 90 from beat 8. */
const slowing = tempoMapOf(buildTempoSegs(120, [{ id: 'tm1', beat: 8, bpm: 90 }]));

describe('mediaTiming', () => {
  it('at a steady tempo: the tempo there and the first beat on the next whole beat', () => {
    expect(mediaTiming(at120, 5.5, 10)).toEqual({ bpm: 120, firstBeat: 0.25, beatMap: null, beatmatch: true });
    expect(mediaTiming(at120, 4, 10)).toEqual({ bpm: 120, firstBeat: 0, beatMap: null, beatmatch: true });
  });

  it('ends before a tempo change: no map', () => {
    expect(mediaTiming(slowing, 2, 2).beatMap).toBeNull();
  });

  it('across 120 → 90: a beat map whose every beat lies where the timeline has it', () => {
    const timing = mediaTiming(slowing, 5.5, 6);
    expect(timing.bpm).toBe(120);
    expect(timing.firstBeat).toBeCloseTo(0.25, 12);
    const map = timing.beatMap!;
    // Beats 6, 7, 8 half a second apart, then two thirds of a second at 90.
    expect(map.slice(0, 5).map((a) => [a.beat, +a.t.toFixed(6)])).toEqual([
      [0, 0.25],
      [1, 0.75],
      [2, 1.25],
      [3, 1.916667],
      [4, 2.583333],
    ]);
    const t0 = slowing.beatToSec(5.5);
    for (const anchor of map) expect(slowing.secToBeat(t0 + anchor.t)).toBeCloseTo(6 + anchor.beat, 9);
    // The map covers the audio: its last anchor is within one beat of the end.
    expect(6 - map.at(-1)!.t).toBeLessThan(2 / 3);
  });
});
