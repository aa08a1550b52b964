import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from './editor';
import {
  beatToX,
  fToGain,
  gainLineY,
  gainToF,
  panLineY,
  rowAt,
  rowY,
  trackH,
  trackIndex,
  trackTop,
  waveArea,
  xToBeat,
  yToGain,
  yToPan,
} from './geometry';
import { makeTrack, newProjectState, replaceState, state } from './project';

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

describe('timeline geometry', () => {
  it('maps beats to pixels and back with zoom and scroll', () => {
    editor.pxPerBeat = 30;
    editor.scrollX = 45;
    expect(beatToX(4)).toBe(75);
    expect(xToBeat(75)).toBe(4);
  });

  it('stacks rows of their own heights, then empty default-height rows', () => {
    state.tracks = [makeTrack(), { ...makeTrack(), height: 60 }, makeTrack()];
    editor.scrollY = 10;
    expect([0, 1, 2, 3, 5].map(trackH)).toEqual([104, 60, 104, 104, 104]);
    expect([0, 1, 2, 3, 5].map(trackTop)).toEqual([0, 104, 164, 268, 476]);
    expect(rowY(2)).toBe(154);
    const rows: Array<[number, number]> = [
      [-11, -1],
      [-10, 0],
      [93, 0],
      [94, 1],
      [153, 1],
      [154, 2],
      [257, 2],
      [258, 3],
      [362, 4],
    ];
    for (const [y, row] of rows) expect(rowAt(y), `y ${y}`).toBe(row);
    expect(trackIndex(state.tracks[1]!.id)).toBe(1);
    expect(trackIndex('t-none')).toBe(-1);
  });
});

describe('gain and pan lines', () => {
  it('places +12 dB at the top, 0 dB a quarter down and silence at the bottom', () => {
    const cases: Array<[number, number]> = [
      [10 ** (12 / 20), 0],
      [10, 0],
      [1, 0.25],
      [10 ** (6 / 20), 0.125],
      [0.25, 0.625],
      [0, 1],
      [-1, 1],
    ];
    for (const [g, f] of cases) expect(gainToF(g), `gain ${g}`).toBeCloseTo(f, 12);
  });

  it('reads gains back from the line, with a sticky 0 dB and a floor of silence', () => {
    for (const g of [3.5, 2, 1.2, 0.9, 0.5, 0.01]) expect(fToGain(gainToF(g)), `gain ${g}`).toBeCloseTo(g, 9);
    expect(fToGain(0.2619)).toBe(1);
    expect(fToGain(0.2381)).toBe(1);
    expect(fToGain(0.2621)).toBeLessThan(1);
    expect(fToGain(0.99)).toBe(0);
  });

  it('puts the lines inside the waveform area of a lane', () => {
    expect(waveArea(100)).toEqual({ top: 121, height: 77 });
    expect(waveArea(100, 20)).toEqual({ top: 121, height: 4 });
    expect(gainLineY(100, 1, 181)).toBeCloseTo(121 + 38.5, 12);
    expect(yToGain(100, 50)).toBeCloseTo(10 ** (12 / 20), 12);
    expect(yToGain(100, 500)).toBe(0);
    expect(panLineY(100, -1)).toBe(121);
    expect(panLineY(100, 1)).toBe(198);
    const pans: Array<[number, number]> = [
      [0, -1],
      [121, -1],
      [159.5, 0],
      [160.5, 0],
      [198, 1],
      [400, 1],
    ];
    for (const [y, pan] of pans) expect(yToPan(100, y), `y ${y}`).toBeCloseTo(pan, 12);
    expect(yToPan(100, 169.5)).toBeCloseTo(20 / 77, 12);
  });
});
