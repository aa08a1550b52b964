import { describe, expect, it } from 'vitest';

import { clipGainAt, clipPanAt, hasClipPan, ptsValueAt, splitPts } from './pointLists';
import type { Clip, PointList } from './project';

const line: PointList = [
  { r: 1, v: 0.2 },
  { r: 3, v: 0.6 },
  { r: 3, v: 1 },
  { r: 5, v: 0 },
];

function clip(fields: Partial<Clip>): Clip {
  return { id: 'c', trackId: 't', sourceId: 's', startBeat: 10, offset: 0, length: 4, gain: 1, ...fields };
}

describe('ptsValueAt', () => {
  it('is level before the first and after the last point, straight between, and steps at twin points', () => {
    const cases: Array<[number, number]> = [
      [-5, 0.2],
      [1, 0.2],
      [2, 0.4],
      [3, 0.6],
      [3.0000001, 1 - 0.0000001 / 2],
      [4, 0.5],
      [5, 0],
      [9, 0],
    ];
    for (const [r, v] of cases) expect(ptsValueAt(line, r, 7), `r ${r}`).toBeCloseTo(v, 9);
    expect(ptsValueAt(undefined, 2, 0.8)).toBe(0.8);
    expect(ptsValueAt([], 2, 0.8)).toBe(0.8);
  });

  it("reads a clip's gain and pan lines relative to its start", () => {
    expect(clipGainAt(clip({ gain: 2, gainPts: line }), 12)).toBeCloseTo(0.8, 12);
    expect(clipGainAt(clip({ gain: 0.5 }), 12)).toBe(0.5);
    expect(clipPanAt(clip({ pan: -0.3 }), 12)).toBe(-0.3);
    expect(clipPanAt(clip({ pan: 0.4, panPts: [{ r: 0, v: -3 }] }), 12)).toBe(-1);
    const panned: Array<[Partial<Clip>, boolean]> = [
      [{}, false],
      [{ pan: 0 }, false],
      [{ panPts: [] }, false],
      [{ pan: 0.1 }, true],
      [{ panPts: [{ r: 0, v: 0 }] }, true],
    ];
    for (const [fields, expected] of panned) expect(hasClipPan(clip(fields)), JSON.stringify(fields)).toBe(expected);
  });
});

describe('splitPts', () => {
  it('keeps the value at the cut on both sides', () => {
    const [left, right] = splitPts(
      [
        { r: 0, v: 1 },
        { r: 4, v: 0.5 },
      ],
      2,
    );
    expect(left).toEqual([
      { r: 0, v: 1 },
      { r: 2, v: 0.75 },
    ]);
    expect(right).toEqual([
      { r: 0, v: 0.75 },
      { r: 2, v: 0.5 },
    ]);
  });

  it('replaces a point exactly at the cut with the two new end points', () => {
    const [left, right] = splitPts(line, 1);
    expect(left).toEqual([{ r: 1, v: 0.2 }]);
    expect(right).toEqual([
      { r: 0, v: 0.2 },
      { r: 2, v: 0.6 },
      { r: 2, v: 1 },
      { r: 4, v: 0 },
    ]);
  });

  it('returns an absent or empty list unchanged for both sides, and never changes its input', () => {
    expect(splitPts(undefined, 2)).toEqual([undefined, undefined]);
    const empty: PointList = [];
    const [l, r] = splitPts(empty, 2);
    expect(l).toBe(empty);
    expect(r).toBe(empty);
    const before = JSON.stringify(line);
    splitPts(line, 3.5);
    expect(JSON.stringify(line)).toBe(before);
  });
});
