import { describe, expect, it } from 'vitest';

import {
  barOf,
  dragShift,
  editsText,
  exactShift,
  frameAt,
  MARGIN,
  noteAt,
  noteLabel,
  noteName,
  noteViewFor,
  pitchLine,
  readAnalysis,
  scrollBy,
  semiOf,
  setShift,
  snapAll,
  UNREADABLE_ANALYSIS,
  yOf,
  zoomAt,
  type NoteAnalysis,
} from './noteEdits';

const SIZE = { width: 446, height: 280 };

/** 10 ms frames over `frames` frames, sung at each note's pitch. */
function analysis(frames: number, notes: NoteAnalysis['notes']): NoteAnalysis {
  const pitch = new Array<number>(frames).fill(0);
  for (const n of notes) pitch.fill(n.note, n.s, n.e);
  return { frameMs: 10, pitch, notes };
}

const whole = (a: NoteAnalysis) => noteViewFor(a, { offset: 0, length: (a.pitch.length * a.frameMs) / 1000 })!;

describe('note names', () => {
  it.each([
    [60, 'C4', 'C4'],
    [60.3, 'C4', 'C4 +30¢'],
    [61.7, 'D4', 'D4 −30¢'],
    [59.5, 'C4', 'C4 −50¢'],
    [70, 'Bb4', 'Bb4'],
    [11, 'B-1', 'B-1'],
    [60.001, 'C4', 'C4'],
  ])('%f is %s, labelled %s', (m, name, label) => {
    expect(noteName(m)).toBe(name);
    expect(noteLabel(m)).toBe(label);
  });
});

describe('reading the analysis', () => {
  const good = { frame_ms: 10, pitch: [0, 60.2, 60.3], notes: [{ s: 1, e: 3, note: 60.25 }] };

  it('takes a well-formed answer', () => {
    expect(readAnalysis(good)).toEqual({ frameMs: 10, pitch: [0, 60.2, 60.3], notes: [{ s: 1, e: 3, note: 60.25 }] });
  });

  it.each([
    ['a frame length of 0', { ...good, frame_ms: 0 }],
    ['a negative frame length', { ...good, frame_ms: -10 }],
    ['a frame length as text', { ...good, frame_ms: '10' }],
    ['a pitch that is no number', { ...good, pitch: [0, null, 60] }],
    ['no pitch list', { ...good, pitch: undefined }],
    ['a note of fractional frames', { ...good, notes: [{ s: 1.5, e: 3, note: 60 }] }],
    ['a note that ends where it starts', { ...good, notes: [{ s: 2, e: 2, note: 60 }] }],
    ['a note before the first frame', { ...good, notes: [{ s: -1, e: 2, note: 60 }] }],
    ['a note without a pitch', { ...good, notes: [{ s: 1, e: 2 }] }],
    ['no object at all', 'done'],
  ])('refuses %s', (_, done) => {
    expect(() => readAnalysis(done)).toThrow(UNREADABLE_ANALYSIS);
  });
});

describe('the clip part of an analysis', () => {
  const a = analysis(1000, [
    { s: 10, e: 40, note: 55.2 },
    { s: 300, e: 400, note: 64.6 },
    { s: 900, e: 950, note: 70 },
  ]);

  it('keeps the notes overlapping the clip window and frames the note range', () => {
    // Frames of 10 ms: 2.5 s … 6.05 s are frames 250 … 605.
    const v = noteViewFor(a, { offset: 2.5, length: 3.55 })!;
    expect([v.f0, v.f1, v.v0, v.v1]).toEqual([250, 605, 250, 605]);
    expect(v.notes).toEqual([{ s: 300, e: 400, note: 64.6 }]);
    expect([v.lo, v.hi]).toEqual([60, 74]);
  });

  it('widens the note range by 4 on each side when the notes span more than 6', () => {
    const v = whole(a);
    expect([v.lo, v.hi]).toEqual([51, 74]);
  });

  it('has nothing to show when no note overlaps, and stops at the end of the file', () => {
    expect(noteViewFor(a, { offset: 5, length: 3 })).toBeNull();
    expect(noteViewFor(a, { offset: 8, length: 60 })!.f1).toBe(1000);
  });
});

describe('hit test and geometry', () => {
  const a = analysis(100, [
    { s: 10, e: 50, note: 60 },
    { s: 40, e: 90, note: 60.2 },
  ]);

  it('finds the last note in list order whose bar is under the pointer, with 2 px to spare', () => {
    const v = whole(a);
    const first = barOf(v, SIZE, 0);
    const second = barOf(v, SIZE, 1);
    expect(first.h).toBeCloseTo(Math.max(6, 0.7 * semiOf(v, SIZE)));
    expect(noteAt(v, SIZE, first.x + 5, first.cy)).toBe(0);
    expect(noteAt(v, SIZE, second.x + 2, second.cy)).toBe(1); // overlap: the later note wins
    expect(noteAt(v, SIZE, first.x + 5, first.cy + first.h / 2 + 1.9)).toBe(0);
    expect(noteAt(v, SIZE, first.x + 5, first.cy - first.h / 2 - 2.1)).toBe(-1);
    expect(noteAt(v, SIZE, MARGIN + 1, first.cy)).toBe(-1);
  });

  it('draws a moved note at its new pitch and the pitch line with it, broken where nothing is sung', () => {
    const v = whole(a);
    setShift(v, 0, 1);
    expect(barOf(v, SIZE, 0).cy).toBeCloseTo(yOf(v, SIZE, 61));
    const runs = pitchLine(v, SIZE);
    expect(runs).toHaveLength(1);
    const ys = new Set(runs[0]!.filter((_, i) => i % 2 === 1).map((y) => y.toFixed(3)));
    // Frames 10…39 sound at 61 (moved), 40…89 at 60.2 (the later note covers the overlap).
    expect([...ys]).toEqual([yOf(v, SIZE, 61).toFixed(3), yOf(v, SIZE, 60.2).toFixed(3)]);
  });
});

describe('moving notes', () => {
  it.each([
    ['up 0.6 lands on the next note', 60.3, 0, 0.6, false, 0.7],
    ['with Alt it moves in 5-cent steps', 60.3, 0, 0.6, true, 0.6],
    ['down from an earlier move', 60.3, 0.7, -2.2, false, -1.3],
    ['a small drag stays on its note', 60.3, 0.7, 0.2, false, 0.7],
    ['with Alt rounded to 5 cents', 60.3, 0, 0.33, true, 0.35],
  ])('a drag %s', (_, note, atPress, dy, fine, shift) => {
    expect(dragShift(note, atPress, dy, fine)).toBeCloseTo(shift, 9);
  });

  it('a double-click puts a note on its nearest note, and a moved note already whole back as sung', () => {
    expect(exactShift(60.3, 0)).toBeCloseTo(-0.3, 9);
    expect(exactShift(60.3, 0.7)).toBe(0);
    expect(exactShift(60.3, 0.6)).toBeCloseTo(0.7, 9);
  });

  it('forgets a shift too small to hear', () => {
    const v = whole(analysis(100, [{ s: 10, e: 50, note: 60.3 }]));
    setShift(v, 0, 0.7);
    setShift(v, 0, 0.0004);
    expect(v.shift.size).toBe(0);
  });

  it('snap all replaces the moves of notes off the semitone and keeps those of whole notes', () => {
    const v = whole(
      analysis(100, [
        { s: 0, e: 10, note: 60.3 },
        { s: 10, e: 20, note: 62 },
        { s: 20, e: 30, note: 63.0005 },
        { s: 30, e: 40, note: 64.8 },
      ]),
    );
    setShift(v, 0, 2);
    setShift(v, 1, -1);
    snapAll(v);
    expect(v.shift.get(0)).toBeCloseTo(-0.3, 9);
    expect(v.shift.get(1)).toBe(-1);
    expect(v.shift.has(2)).toBe(false);
    expect(v.shift.get(3)).toBeCloseTo(0.2, 9);
  });

  it('writes the moves as "s:e:shift" with three decimals, in note order', () => {
    const v = whole(
      analysis(100, [
        { s: 2, e: 9, note: 57.5 },
        { s: 12, e: 40, note: 60.3 },
      ]),
    );
    setShift(v, 1, dragShift(60.3, 0, 0.6, false));
    expect(editsText(v)).toBe('12:40:0.700');
    setShift(v, 0, -0.5);
    expect(editsText(v)).toBe('2:9:-0.500,12:40:0.700');
  });
});

describe('zoom and scroll', () => {
  const long = () => whole(analysis(1000, [{ s: 100, e: 900, note: 60 }]));

  it.each([
    ['up shows 0.8 as many frames', -1, 512],
    ['down 1.25 times as many', 1, 800],
  ])('a wheel turn %s, the frame under the pointer stays', (_, delta, span) => {
    const v = long();
    const x = MARGIN + 200;
    zoomAt(v, SIZE, x, -1);
    zoomAt(v, SIZE, x, -1);
    const under = frameAt(v, SIZE, x);
    zoomAt(v, SIZE, x, delta);
    expect(v.v1 - v.v0).toBe(span);
    expect(frameAt(v, SIZE, x)).toBeCloseTo(under, 6);
  });

  it('zooms out no further than the clip', () => {
    const v = long();
    zoomAt(v, SIZE, 100, -1);
    zoomAt(v, SIZE, 100, 1);
    zoomAt(v, SIZE, 100, 1);
    expect([v.v0, v.v1]).toEqual([0, 1000]);
  });

  it('stops at 50 frames and keeps the view inside the clip', () => {
    const v = long();
    for (let i = 0; i < 40; i++) zoomAt(v, SIZE, SIZE.width - 1, -1);
    expect(v.v1 - v.v0).toBe(50);
    expect(v.v1).toBeLessThanOrEqual(1000);
    scrollBy(v, 5000);
    expect([v.v0, v.v1]).toEqual([950, 1000]);
    scrollBy(v, -5000);
    expect([v.v0, v.v1]).toEqual([0, 50]);
  });

  it('a clip shorter than 50 frames stays whole', () => {
    const v = whole(analysis(30, [{ s: 5, e: 25, note: 60 }]));
    zoomAt(v, SIZE, 200, -1);
    expect([v.v0, v.v1]).toEqual([0, 30]);
  });
});
