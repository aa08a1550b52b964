import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from '../model/editor';
import { newProjectState, replaceState, state, makeTempoMarker } from '../model/project';
import { secToBeat } from '../model/tempoMap';
import { clockTexts } from './clock';
import {
  barLabelStep,
  beatKind,
  gridLines,
  isMultiple,
  LANE_GRID_PX,
  RULER_GRID_PX,
  timeLabel,
  timeSteps,
  timeTicks,
} from './gridLines';

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

/** The bar numbers the ruler writes across a width `W`. */
function barNumbers(W: number): number[] {
  const every = barLabelStep() * state.beatsPerBar;
  return gridLines(W, RULER_GRID_PX)
    .beats.filter((b) => beatKind(b) === 'bar' && isMultiple(b, every))
    .map((b) => b / state.beatsPerBar + 1);
}

describe('grid density', () => {
  it('steps the lanes and the ruler by the first step wide enough at the zoom', () => {
    const cases: Array<[ppb: number, perBar: number, lanes: number, ruler: number, labelEvery: number]> = [
      // One bar would be 6 px: two bars of 12 px, numbers every 8 bars (48 px).
      [1.5, 4, 8, 8, 8],
      [3, 4, 4, 4, 4],
      [24, 4, 0.5, 0.5, 1],
      [600, 4, 0.25, 0.25, 1],
      [3, 3, 6, 3, 8],
      // Even the coarsest step is narrower than the lanes want: 16 bars it stays.
      [0.1, 4, 64, 64, 128],
    ];
    for (const [ppb, perBar, lanes, ruler, labelEvery] of cases) {
      editor.pxPerBeat = ppb;
      state.beatsPerBar = perBar;
      const at = `${ppb} px/beat in ${perBar}`;
      expect(gridLines(1000, LANE_GRID_PX).step, at).toBe(lanes);
      expect(gridLines(1000, RULER_GRID_PX).step, at).toBe(ruler);
      expect(barLabelStep(), at).toBe(labelEvery);
    }
  });

  it('numbers bars 1, 9, 17 at 1.5 px/beat and every bar at 600', () => {
    editor.pxPerBeat = 1.5;
    expect(barNumbers(100)).toEqual([1, 9, 17]);
    editor.pxPerBeat = 600;
    editor.scrollX = 600 * 8 - 10;
    expect(barNumbers(5000)).toEqual([3, 4, 5]);
  });

  it('lists the grid beats from the one at or before the left edge, none below 0, none past the width', () => {
    editor.pxPerBeat = 24;
    editor.scrollX = 100;
    expect(gridLines(100, LANE_GRID_PX).beats).toEqual([4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8]);
    editor.scrollX = 0;
    expect(gridLines(30, LANE_GRID_PX).beats).toEqual([0, 0.5, 1]);
  });

  it('tells bar, beat and sub-beat lines apart in any metre', () => {
    state.beatsPerBar = 3;
    expect([0, 3, 4, 4.5, 6, 6.25].map(beatKind)).toEqual(['bar', 'bar', 'beat', 'sub', 'bar', 'sub']);
  });
});

describe('the time row', () => {
  it('chooses its step where seconds lie closest: at the slowest tempo', () => {
    const cases: Array<[ppb: number, bpm: number, change: number | null, major: number, minor: number]> = [
      [24, 120, null, 2, 1],
      // A slower part later: the labels must not crowd there.
      [24, 120, 60, 5, 2.5],
      // Faster later changes nothing.
      [24, 120, 180, 2, 1],
      [600, 120, null, 0.5, 0.25],
      [1.5, 60, null, 60, 15],
      [6, 100, null, 10, 2],
    ];
    for (const [ppb, bpm, change, major, minor] of cases) {
      editor.pxPerBeat = ppb;
      state.bpm = bpm;
      state.tempos = change === null ? [] : [makeTempoMarker(16, change)];
      expect(timeSteps(), `${ppb} px/beat, ${bpm} → ${change}`).toEqual({ major, minor });
    }
  });

  it("places each tick at its second's beat through the tempo map", () => {
    editor.pxPerBeat = 24;
    state.tempos = [makeTempoMarker(16, 60, true)];
    const { major, ticks } = timeTicks(24 * 40);
    expect(major).toBe(5);
    expect(ticks[0]).toEqual({ x: 0, sec: 0, major: true });
    const tenSeconds = ticks.find((t) => t.sec === 10)!;
    expect(tenSeconds.major).toBe(true);
    expect(tenSeconds.x).toBeCloseTo(secToBeat(10) * 24, 9);
    expect(ticks.filter((t) => t.major).map((t) => t.sec)).toEqual([0, 5, 10, 15, 20, 25, 30, 35]);
  });

  it('starts from the minor tick at or before the left edge', () => {
    editor.pxPerBeat = 24;
    editor.scrollX = 24 * 5; // 2.5 s at 120 BPM
    const { ticks } = timeTicks(100);
    expect(ticks[0]!.sec).toBe(2);
    expect(ticks[0]!.x).toBe(-24);
  });

  it('labels minutes and seconds, with tenths when labels are less than a second apart', () => {
    const cases: Array<[sec: number, major: number, text: string]> = [
      [5, 5, '0:05'],
      [90, 30, '1:30'],
      [2.5, 0.5, '0:02.5'],
      [62.5, 0.5, '1:02.5'],
      [0, 0.5, '0:00.0'],
      [3600, 600, '60:00'],
    ];
    for (const [sec, major, text] of cases) expect(timeLabel(sec, major)).toBe(text);
  });
});

describe('the clock', () => {
  it('shows bars, time and the tempo in force at the position', () => {
    state.tempos = [makeTempoMarker(8, 60, true)];
    expect(clockTexts(0)).toEqual({ bars: '1.1.000', time: '0:00.000', tempo: '120' });
    expect(clockTexts(4)).toEqual({ bars: '2.1.000', time: '0:02.301', tempo: '90' });
    expect(clockTexts(9.5)).toEqual({ bars: '3.2.500', time: '0:07.045', tempo: '60' });
    state.bpm = 98.456;
    state.tempos = [];
    expect(clockTexts(0).tempo).toBe('98.46');
  });
});
