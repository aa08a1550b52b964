import { beforeEach, describe, expect, it } from 'vitest';

import { canRedo, canUndo, redo, undo } from './editPath';
import { splitAndSelectLeft, splitAtPlayhead, splitClip } from './split';
import { clipAt, freshProject, ids, messages, select, song } from './testing/project';
import { clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { makeTempoMarker, state, type Clip } from '../model/project';
import { beatToSec, secToBeat } from '../model/tempoMap';
import type { Source } from '../model/source';

beforeEach(() => {
  freshProject(2);
});

describe('splitting a clip', () => {
  it('gives the left piece the window before the cut and inserts the right piece after it', () => {
    const before = clipAt(0, 0);
    const c = clipAt(0, 4, { offset: 1, length: 4 });
    const after = clipAt(0, 20);
    const right = splitClip(c, 6)!;
    expect(ids(state.clips)).toEqual([before.id, c.id, right.id, after.id]);
    expect(c).toMatchObject({ startBeat: 4, offset: 1, length: 1 });
    expect(right).toMatchObject({ startBeat: 6, offset: 2, length: 3, trackId: c.trackId });
  });

  it('cuts a beat-matched file at the beat, whatever its own tempo', () => {
    song('100.wav', { bpm: 100, firstBeat: 0.2 });
    const c = clipAt(0, 0, { offset: 0.2, length: 6 }, '100.wav');
    const right = splitClip(c, 2)!;
    // Two of the file's beats at 100 BPM.
    expect(c.length).toBeCloseTo(1.2, 12);
    expect(right.offset).toBeCloseTo(1.4, 12);
    expect(clipEnd(right)).toBeCloseTo(10, 12);
  });

  it.each([
    ['its start', 4],
    ['within 1e-4 beats of its start', 4.00009],
    ['within 1e-4 beats of its end', 11.99995],
    ['before it', 2],
    ['after it', 13],
  ])('at %s does nothing', (_, at) => {
    const c = clipAt(0, 4);
    const was = { ...c };
    expect(splitClip(c, at)).toBeNull();
    expect(state.clips).toEqual([was]);
  });

  it('keeps the gain line continuous: 1 → 0.5 over beats 0–4 cut at 2 is 0.75 on both sides', () => {
    const c = clipAt(0, 0, {
      gainPts: [
        { r: 0, v: 1 },
        { r: 4, v: 0.5 },
      ],
      panPts: [
        { r: 1, v: -1 },
        { r: 3, v: 1 },
      ],
    });
    const right = splitClip(c, 2)!;
    expect(c.gainPts).toEqual([
      { r: 0, v: 1 },
      { r: 2, v: 0.75 },
    ]);
    expect(right.gainPts).toEqual([
      { r: 0, v: 0.75 },
      { r: 2, v: 0.5 },
    ]);
    expect(c.panPts).toEqual([
      { r: 1, v: -1 },
      { r: 2, v: 0 },
    ]);
    expect(right.panPts).toEqual([
      { r: 0, v: 0 },
      { r: 1, v: 1 },
    ]);
  });

  it('leaves the fades on the outer ends and the rest of the settings on both pieces', () => {
    const c = clipAt(0, 0, {
      fadeIn: 1,
      fadeOut: 2,
      fadeInCurve: 'slow',
      fadeOutCurve: 'fast',
      gain: 0.5,
      pan: -0.25,
      pitch: 3,
      group: 'g1',
    });
    const right = splitClip(c, 4)!;
    expect(c.fadeIn).toBe(1);
    expect(c).not.toHaveProperty('fadeOut');
    expect(right.fadeOut).toBe(2);
    expect(right).not.toHaveProperty('fadeIn');
    for (const piece of [c, right]) {
      expect(piece).toMatchObject({ gain: 0.5, pan: -0.25, pitch: 3, group: 'g1', sourceId: 'song.wav' });
    }
  });
});

/**
 * The second of the file heard at beat `b`: playback runs a reversed clip's window backwards,
 * from the file's reversed copy, at the point mirrored inside the window.
 */
function heard(c: Clip, b: number): number {
  const t = clipSrcAt(c, b);
  return c.reverse ? 2 * c.offset + c.length - t : t;
}

const RATE = 48000;

describe('the pieces of a split clip, forwards and reversed', () => {
  const setups: Array<[string, () => void]> = [
    [
      'a file that is not beat-matched, under a tempo ramp',
      () => {
        song('s.wav');
        state.tempos = [makeTempoMarker(6, 80, true), makeTempoMarker(11, 140)];
      },
    ],
    [
      'a beat-matched file, across a tempo change',
      () => {
        song('s.wav', { bpm: 96, firstBeat: 0.31 });
        state.tempos = [makeTempoMarker(7, 90)];
      },
    ],
    [
      'a beat-matched file with a two-anchor beat map',
      () => {
        song('s.wav', {
          bpm: 128,
          beatMap: [
            { t: 0.5, beat: 0 },
            { t: 8, beat: 16.2 },
          ],
        });
      },
    ],
  ];

  it.each(setups.flatMap(([name, setup]) => [false, true].map((reverse) => [name, reverse, setup] as const)))(
    '%s (reversed: %s) play the very samples of the clip',
    (_, reverse, setup) => {
      setup();
      const c = clipAt(0, 2, { offset: 3, length: 4, ...(reverse ? { reverse } : {}) }, 's.wav');
      const whole = { ...c };
      const end = clipEnd(whole);
      const at = 6.37;
      const right = splitClip(c, at)!;
      // The pieces tile the clip exactly and hold its whole window between them.
      expect(clipEnd(c)).toBeCloseTo(at, 9);
      expect(clipEnd(right)).toBeCloseTo(end, 9);
      expect(c.length + right.length).toBeCloseTo(whole.length, 12);
      // Every fourth output sample of the span reads the same second of the file from its piece
      // as from the whole clip, to far below one sample.
      let worst = 0;
      for (let t = beatToSec(whole.startBeat); t < beatToSec(end); t += 4 / RATE) {
        const b = secToBeat(t);
        worst = Math.max(worst, Math.abs(heard(b < at ? c : right, b) - heard(whole, b)));
      }
      expect(worst).toBeLessThan(1e-9);
    },
  );

  it('reversed, give the left piece the end of the window and the right piece its start', () => {
    const c = clipAt(0, 0, { offset: 1, length: 4, reverse: true });
    const right = splitClip(c, 2)!;
    expect(c).toMatchObject({ startBeat: 0, offset: 4, length: 1, reverse: true });
    expect(right).toMatchObject({ startBeat: 2, offset: 1, length: 3, reverse: true });
  });

  it('of a reversed drifting song tile the clip and join where one ends and the other begins', () => {
    const drifting: Partial<Source> = {
      bpm: 120,
      beatMap: [
        { t: 0, beat: 0 },
        { t: 4, beat: 8 },
        { t: 7, beat: 16 },
      ],
    };
    song('drift.wav', drifting);
    const c = clipAt(0, 0, { offset: 1, length: 5, reverse: true }, 'drift.wav');
    const end = clipEnd(c);
    const right = splitClip(c, 5)!;
    expect(clipEnd(c)).toBeCloseTo(5, 9);
    expect(clipEnd(right)).toBeCloseTo(end, 9);
    expect(heard(c, 5)).toBeCloseTo(heard(right, 5), 9);
    expect(c.offset + c.length).toBe(6);
    expect(right.offset).toBe(1);
  });
});

describe('splitting at the playhead', () => {
  it('splits every clip under it when nothing is selected, and selects the left pieces', () => {
    const a = clipAt(0, 0);
    const b = clipAt(1, 2);
    const starting = clipAt(1, 12);
    editor.playhead = 4;
    splitAtPlayhead();
    expect(state.clips).toHaveLength(5);
    expect([...editor.selection]).toEqual([a.id, b.id]);
    expect(starting.startBeat).toBe(12);
    undo();
    expect(state.clips).toHaveLength(3);
  });

  it('splits only the selected clips under it when some are selected', () => {
    const a = clipAt(0, 0);
    const b = clipAt(1, 2);
    const elsewhere = clipAt(1, 40);
    select(b, elsewhere);
    editor.playhead = 4;
    splitAtPlayhead();
    expect(state.clips.filter((c) => c.trackId === a.trackId)).toHaveLength(1);
    expect(state.clips).toHaveLength(4);
    expect(editor.selection).toEqual(new Set([b.id, elsewhere.id]));
  });

  it('says so and takes no undo step when nothing is under it', () => {
    const a = clipAt(0, 0);
    select(a);
    editor.playhead = 0;
    splitAtPlayhead();
    expect(messages()).toEqual(['Nothing under the playhead to split']);
    expect(canUndo()).toBe(false);
  });
});

describe('the split tool', () => {
  it('selects only the left piece', () => {
    const a = clipAt(0, 0);
    const other = clipAt(1, 0);
    select(a, other);
    splitAndSelectLeft(a, 3);
    expect([...editor.selection]).toEqual([a.id]);
    expect(clipEnd(a)).toBe(3);
  });

  it("splits the project's own record of a clip held from before an undo", () => {
    const held = clipAt(0, 0);
    splitAndSelectLeft(held, 4);
    undo();
    splitAndSelectLeft(held, 2);
    expect(state.clips.map(clipEnd)).toEqual([2, 8]);
    expect(state.clips[0]).not.toBe(held);
  });

  it('at the very edge of a clip leaves no undo step and keeps the redo step', () => {
    const a = clipAt(0, 0);
    splitAndSelectLeft(a, 3);
    undo();
    splitAndSelectLeft(state.clips[0]!, 8);
    expect(canUndo()).toBe(false);
    expect(canRedo()).toBe(true);
    redo();
    expect(state.clips).toHaveLength(2);
  });
});
