import { beforeEach, describe, expect, it } from 'vitest';

import { addClipPoint, clearClipPoints, dragPan, movePoint, ownPoints, removeClipPoint } from './clipLines';
import { canUndo, undo } from './editPath';
import { clipAt, freshProject, select } from './testing/project';

beforeEach(() => {
  freshProject(1);
});

describe('clip points', () => {
  it('a point added never changes the sound; the last pan point leaves its value as the pan', () => {
    const loud = clipAt(0, 0, { gain: 2 });
    addClipPoint(loud, 'gainPts', 2);
    expect([loud.gain, loud.gainPts]).toEqual([2, [{ r: 2, v: 1 }]]);

    const panned = clipAt(0, 10, { pan: 0.5 });
    addClipPoint(panned, 'panPts', 12);
    expect([panned.pan, panned.panPts]).toEqual([undefined, [{ r: 2, v: 0.5 }]]);
    removeClipPoint(panned, 'panPts', panned.panPts![0]!);
    expect([panned.pan, panned.panPts]).toEqual([0.5, undefined]);
    undo();
    expect(canUndo()).toBe(true);
  });

  it('keeps the list sorted, within the clip, one point per place', () => {
    const c = clipAt(0, 0, { gainPts: [{ r: 4, v: 0.5 }] });
    addClipPoint(c, 'gainPts', -3);
    addClipPoint(c, 'gainPts', 99);
    addClipPoint(c, 'gainPts', 4);
    expect(c.gainPts).toEqual([
      { r: 0, v: 0.5 },
      { r: 4, v: 0.5 },
      { r: 8, v: 0.5 },
    ]);
  });

  it('a dragged point stays between its neighbours and on the clip', () => {
    const shared = [
      { r: 1, v: 1 },
      { r: 3, v: 1 },
      { r: 5, v: 1 },
    ];
    const c = clipAt(0, 0, { gainPts: shared });
    const copy = clipAt(0, 20, { gainPts: shared });
    const i = ownPoints(c, 'gainPts', shared[1]!);
    expect(movePoint(c, 'gainPts', i, 9, 2)).toEqual({ r: 5, v: 2 });
    expect(movePoint(c, 'gainPts', i, -9, 2)).toEqual({ r: 1, v: 2 });
    expect(movePoint(c, 'gainPts', 2, 99, 1)).toEqual({ r: 8, v: 1 });
    expect(copy.gainPts).toBe(shared);
    expect(shared[1]).toEqual({ r: 3, v: 1 });
  });

  it('folds a near-silent gain into the points before one is dragged', () => {
    const c = clipAt(0, 0, { gain: 0.005, gainPts: [{ r: 2, v: 0.5 }] });
    ownPoints(c, 'gainPts', c.gainPts![0]!);
    expect([c.gain, c.gainPts]).toEqual([1, [{ r: 2, v: 0.0025 }]]);
  });

  it('a pan drag moves every point by the change, within the pan range', () => {
    const found = [
      { r: 0, v: -0.2 },
      { r: 2, v: 0.8 },
    ];
    const c = clipAt(0, 0, { panPts: found });
    dragPan(c, 0.5, 0.1, found);
    expect(c.panPts![0]!.v).toBeCloseTo(0.2, 12);
    expect(c.panPts![1]!.v).toBe(1);
    expect(found[0]!.v).toBe(-0.2);
  });

  it('clears a line on every selected clip, a pan line to the centre', () => {
    const a = clipAt(0, 0, { pan: 0.3, panPts: [{ r: 0, v: 1 }] });
    const b = clipAt(0, 10, { gainPts: [{ r: 0, v: 1 }] });
    select(a, b);
    clearClipPoints('panPts');
    expect([a.pan, a.panPts, b.gainPts]).toEqual([undefined, undefined, [{ r: 0, v: 1 }]]);
  });
});
