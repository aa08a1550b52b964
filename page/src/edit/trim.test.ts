import { beforeEach, describe, expect, it } from 'vitest';

import { clipAt, freshProject, song } from './testing/project';
import { groupRepeats, MAX_REPEATS, MIN_TRIM, setRepeats, trimEnd, trimStart, type ClipWindow } from './trim';
import { clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';

// At 120 BPM a file played at its own speed holds half a second a beat.
beforeEach(() => {
  freshProject(1);
});

const found = (c: Clip): ClipWindow => ({ startBeat: c.startBeat, offset: c.offset, length: c.length });
const lines = (c: Clip) => ({ gainPts: c.gainPts, panPts: c.panPts });

describe('trimming the start', () => {
  it('stops at the file’s first sample, at beat 0, and 1/32 beat before the end', () => {
    const cases: Array<[start: number, offset: number, wanted: number, newStart: number]> = [
      // Second 1 of the file at beat 10: its first sample would play at beat 8.
      [10, 1, 5, 8],
      // Second 3 at beat 2: beat 0 comes first.
      [2, 3, -4, 0],
      // The clip (8 beats) keeps 1/32 beat.
      [10, 1, 30, 18 - MIN_TRIM],
      [10, 1, 12, 12],
    ];
    for (const [start, offset, wanted, newStart] of cases) {
      freshProject(1);
      const c = clipAt(0, start, { offset, length: 4 });
      trimStart(c, found(c), lines(c), wanted);
      expect(c.startBeat, `${start} → ${wanted}`).toBeCloseTo(newStart, 9);
      expect(clipEnd(c)).toBeCloseTo(start + 8, 9);
      expect(c.offset).toBeCloseTo(offset + (newStart - start) / 2, 9);
    }
  });

  it('keeps points with the music in new lists, leaving a copy’s shared list alone', () => {
    const pts = [{ r: 4, v: 0.5 }];
    const c = clipAt(0, 10, { gainPts: pts });
    const copy = clipAt(0, 30, { gainPts: pts });
    trimStart(c, found(c), lines(c), 12);
    expect(c.gainPts).toEqual([{ r: 2, v: 0.5 }]);
    expect(copy.gainPts).toBe(pts);
    expect(pts).toEqual([{ r: 4, v: 0.5 }]);
  });

  it('on a reversed clip removes the audio heard at the left edge: the end of its window', () => {
    const c = clipAt(0, 10, { offset: 1, length: 4, reverse: true });
    trimStart(c, found(c), lines(c), 12);
    expect([c.offset, c.length]).toEqual([1, 3]);
    // What still plays at beat 14 is what played there before: seconds 3 … 1 backwards, from 14 on.
    expect(clipEnd(c)).toBeCloseTo(18, 9);
  });

  it('on a reversed clip grows left into the file after its window, as far as the file goes', () => {
    song('short.wav', {}, 6);
    const c = clipAt(0, 10, { offset: 1, length: 4, reverse: true }, 'short.wav');
    trimStart(c, found(c), lines(c), 0);
    expect([c.startBeat, c.offset, c.length]).toEqual([8, 1, 5]);
  });
});

describe('trimming the end', () => {
  it('limits the length to the file and to 1/32 beat, without repeating', () => {
    const c = clipAt(0, 0, { offset: 50, length: 4 });
    trimEnd(c, found(c), 100, false, false, []);
    expect(c.length).toBe(10);
    trimEnd(c, found(c), -5, false, false, []);
    expect(c.length).toBeCloseTo(MIN_TRIM / 2, 9);
  });

  it('with Shift fills up to the mouse with copies of the first length, the last one cut', () => {
    const c = clipAt(0, 0, { offset: 1, length: 4 }); // 8 beats
    const made: Clip[] = [];
    const orig = found(c);
    trimEnd(c, orig, 30, true, true, made);
    expect(made.map((m) => m.startBeat)).toEqual([8, 16, 24]);
    expect(clipEnd(made[2]!)).toBeCloseTo(30, 9);
    expect(made.map((m) => m.length)).toEqual([4, 4, 3]);
    // Back inside the first length: the copies go and the clip ends at the mouse.
    trimEnd(c, orig, 6, true, true, made);
    expect(made).toEqual([]);
    expect(state.clips).toEqual([c]);
    expect(clipEnd(c)).toBeCloseTo(6, 9);
  });

  it('repeats a beat-matched loop file without Shift, by the whole file', () => {
    song('loop.wav', { bpm: 120, loopKind: 'acid' }, 2);
    const c = clipAt(0, 0, { offset: 0, length: 1 }, 'loop.wav');
    const made: Clip[] = [];
    trimEnd(c, found(c), 10, true, false, made);
    // The whole file is 4 beats: the clip takes it, then copies at 4 and 8 (cut at 10).
    expect(c.length).toBe(2);
    expect(made.map((m) => [m.startBeat, m.length])).toEqual([
      [4, 2],
      [8, 1],
    ]);
  });
});

describe('setRepeats', () => {
  it('stops at 1000 copies, and groups and selects them on release', () => {
    const c = clipAt(0, 0, { offset: 0, length: 0.5 }); // 1 beat
    const made: Clip[] = [];
    setRepeats(c, 5000, made);
    expect(made.length).toBe(MAX_REPEATS);
    setRepeats(c, 3.5, made);
    expect(made.map((m) => m.startBeat)).toEqual([1, 2, 3]);
    expect(clipSrcAt(made[2]!, 3.5)).toBeCloseTo(made[2]!.offset + made[2]!.length, 9);
    groupRepeats(c, made);
    const group = c.group!;
    expect(state.clips.map((o) => o.group)).toEqual([group, group, group, group]);
    expect(editor.selection.size).toBe(4);
  });
});
