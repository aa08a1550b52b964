import { describe, expect, it } from 'vitest';

import {
  bmAvgBpm,
  bmBeatAt,
  bmDragMove,
  bmInfo,
  bmLineNear,
  bmMakeSteady,
  bmPin,
  bmTimeAt,
  bmUnpin,
  followedAnchors,
  lineUpShift,
  placeDownbeat,
  withSecondAnchor,
  type Anchors,
} from './beatMapper';
import { followPosition, viewAround, wheelView, zoomedSpan } from './beatMapView';
import { random } from '../edit/testing/random';

const downbeat = placeDownbeat(0.5);

describe('the provisional second anchor (120 BPM guess, downbeat at 0.5 s)', () => {
  it.each([
    ['a 60 s song in 4/4: 8 bars on', 60, 4, { t: 16.5, beat: 32 }],
    ['a 10 s song: 3 bars on, a bar before the end', 10, 4, { t: 6.5, beat: 12 }],
    ['a 60 s song in 3/4', 60, 3, { t: 12.5, beat: 24 }],
    ['a song shorter than two bars still gets one bar', 3, 4, { t: 2.5, beat: 4 }],
  ])('%s', (_, duration, bpb, second) => {
    expect(withSecondAnchor(downbeat, 120, duration, bpb)).toEqual([{ t: 0.5, beat: 0 }, second]);
  });

  it('leaves a map that has two anchors as it is', () => {
    const map = [
      { t: 1, beat: 0 },
      { t: 3, beat: 4 },
    ];
    expect(withSecondAnchor(map, 120, 60, 4)).toBe(map);
  });
});

describe('the working map', () => {
  it('reads the guess with one anchor and the anchors with more, both ways', () => {
    expect(bmBeatAt(downbeat, 120, 2.5)).toBeCloseTo(4, 12);
    expect(bmTimeAt(downbeat, 120, -1)).toBeCloseTo(0, 12);
    const drifting = [
      { t: 0.5, beat: 0 },
      { t: 2.5, beat: 4 },
      { t: 4.1, beat: 8 },
    ];
    expect(bmBeatAt(drifting, 120, 3.3)).toBeCloseTo(6, 12);
    expect(bmTimeAt(drifting, 120, 6)).toBeCloseTo(3.3, 12);
    // The average spans the first and last anchor only.
    expect(bmAvgBpm(drifting, 120)).toBeCloseTo((60 * 8) / 3.6, 12);
  });

  it.each<[string, Anchors, string]>([
    ['one anchor', downbeat, 'Downbeat at 0:00.500 · tempo guess 120 BPM'],
    [
      'two anchors, bar 9 dragged to 16.7 s',
      [
        { t: 0.5, beat: 0 },
        { t: 16.7, beat: 32 },
      ],
      'Steady tempo: 118.52 BPM',
    ],
    [
      'drifting',
      [
        { t: 0, beat: 0 },
        { t: 2, beat: 4 },
        { t: 3.9, beat: 8 },
        { t: 5.9, beat: 12 },
      ],
      'Drifting tempo: 120–126.3 BPM · 3 bars mapped',
    ],
  ])('the information line with %s', (_, anchors, text) => {
    expect(bmInfo(anchors, 120)).toBe(text);
  });
});

describe('dragging a bar line', () => {
  const steps2 = withSecondAnchor(downbeat, 120, 60, 4);

  it.each([
    ['step 2: bar 9 from 16.5 to 16.7 s sets the tempo', 16.7, [0.5, 16.7]],
    ['step 2: to 5.2 s would be 400 BPM or more: ignored', 5.2, null],
    ['step 2: to 0.4 s lies before the downbeat: ignored', 0.4, null],
    ['step 2: to 97 s would be under 20 BPM: ignored', 97, null],
  ])('%s', (_, t, times) => {
    const moved = bmDragMove(steps2, { step: 2, beat: 32, t, lastT: 16.5, duration: 120 });
    expect(moved?.map((a) => a.t) ?? null).toEqual(times);
  });

  it('moves the whole grid on step 1 and by the first anchor on step 2', () => {
    expect(bmDragMove(downbeat, { step: 1, beat: 8, t: 4.75, lastT: 4.5, duration: 60 })).toEqual([
      { t: 0.75, beat: 0 },
    ]);
    const moved = bmDragMove(steps2, { step: 2, beat: 0, t: 0.25, lastT: 0.5, duration: 60 })!;
    expect(moved.map((a) => a.t)).toEqual([0.25, 16.25]);
  });

  const three: Anchors = [
    { t: 1, beat: 0 },
    { t: 3, beat: 4 },
    { t: 5, beat: 8 },
  ];
  it.each<[string, Anchors, number, number, number[] | null]>([
    ['a pin stops where the bar after it would pass 400 BPM', three, 4, 9, [1, 4.4, 5]],
    ['and where its own bar would', three, 4, 0, [1, 1.6, 5]],
    ['a new pin takes its place among the anchors', three, 12, 5.8, [1, 3, 5, 5.8]],
    ['a pin past the end stops at the end', three, 12, 99, [1, 3, 5, 6]],
    [
      'neighbours under 0.1 s apart leave no room: ignored, never crossed or divided by 0',
      [
        { t: 1, beat: 0 },
        { t: 1.05, beat: 8 },
        { t: 1.09, beat: 16 },
      ],
      8,
      1.07,
      null,
    ],
  ])('%s', (_, anchors, beat, t, times) => {
    expect(bmPin(anchors, beat, t, 6)?.map((a) => a.t) ?? null).toEqual(times);
  });

  it('pins on steps 3 and 4; a double-click unpins, but never below two anchors', () => {
    expect(bmDragMove(three, { step: 3, beat: 4, t: 3.2, lastT: 3, duration: 6 })).toEqual([
      { t: 1, beat: 0 },
      { t: 3.2, beat: 4 },
      { t: 5, beat: 8 },
    ]);
    expect(bmUnpin(three, 4)).toEqual([three[0], three[2]]);
    expect(bmUnpin(three, 12)).toBeNull();
    expect(bmUnpin(bmMakeSteady(three), 0)).toBeNull();
  });
});

describe('following the drift', () => {
  // A steady 120 BPM trace from beat −4, with bar 3 (beat 8) moved by `off` seconds.
  const trace = (off: number, count = 22) => ({
    times: Array.from({ length: count }, (_, i) => 1 + (i - 4) * 0.5 + (i - 4 === 8 ? off : 0)),
    first: -4,
  });

  it('keeps the bar lines, before beat 0 too, and the last beat', () => {
    const { anchors, message } = followedAnchors(trace(0.0081), 4);
    expect(anchors?.map((a) => a.beat)).toEqual([-4, 0, 4, 8, 12, 16, 17]);
    expect(message).toBe('Mapped 6 bars. Play from a few places to check.');
  });

  it.each([
    ['0.0079 s off one steady tempo counts as steady', 0.0079, 2, 'The tempo is steady — no drift found'],
    ['0.0081 s off is drift', 0.0081, 7, 'Mapped 6 bars. Play from a few places to check.'],
  ])('%s', (_, off, count, message) => {
    const outcome = followedAnchors(trace(off), 4);
    expect([outcome.anchors?.length, outcome.message]).toEqual([count, message]);
  });

  it('changes nothing for a song with under two anchors to follow', () => {
    expect(followedAnchors({ times: [1], first: 0 }, 4)).toEqual({
      anchors: null,
      message: 'The song is too short to follow',
    });
  });
});

describe('lining clips up with the bars (4/4)', () => {
  it.each([
    ['a beat late: one beat on', 1, 8, 1],
    ['half a bar: back by half a bar', 2, 8, -2],
    ['half a bar the other way', -2, 8, -2],
    ['three beats: back by one', 3, 8, -1],
    ['near beat 0, back would fall before the start: a bar later instead', 3, 0.5, 3],
  ])('%s', (_, d, start, shift) => {
    expect(lineUpShift(d, start, 4)).toBe(shift);
  });
});

describe('the bar line under the pointer', () => {
  // 100 px a second from 0 s.
  const xOf = (t: number) => t * 100;
  it.each([
    ['on bar 2', 2.53, 253, 4],
    ['within 7 px', 2.43, 243, 4],
    ['8 px off', 2.42, 242, null],
    ['the downbeat', 0.52, 52, 0],
    ['a bar before the downbeat', -1.5, -150, -4],
  ])('%s', (_, t, x, line) => {
    expect(bmLineNear(downbeat, 120, 4, t, x, xOf)).toBe(line);
  });
});

describe('the zoomed view', () => {
  const view = { start: 10, span: 4 };
  it.each([
    ['a wheel turn down widens around the pointer', { deltaX: 0, deltaY: 100, deltaMode: 0, shiftKey: false }, 9.7, 5],
    ['up narrows', { deltaX: 0, deltaY: -3, deltaMode: 1, shiftKey: false }, 10.24, 3.2],
    ['Shift scrolls', { deltaX: 0, deltaY: 100, deltaMode: 0, shiftKey: true }, 10.8, 4],
    ['sideways scrolls (Shift+wheel on Linux)', { deltaX: -100, deltaY: 5, deltaMode: 0, shiftKey: true }, 9.2, 4],
    ['pages count as the width', { deltaX: 1, deltaY: 0, deltaMode: 2, shiftKey: false }, 14, 4],
  ])('%s', (_, turn, start, span) => {
    const next = wheelView(view, turn, 150, 500, 60);
    expect([next.start, next.span].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([start, span]);
  });

  it('stays within the file and within 0.25 s … its length', () => {
    expect(viewAround(1, 6, 60)).toEqual({ start: 0, span: 6 });
    expect(viewAround(59, 6, 60)).toEqual({ start: 54, span: 6 });
    expect([zoomedSpan(0.3, 1 / 1.5, 60), zoomedSpan(50, 1.5, 60)]).toEqual([0.25, 60]);
    expect(followPosition(view, 13.7, 60).start).toBeCloseTo(13.3, 9);
    expect(followPosition(view, 12, 60)).toBe(view);
  });
});

describe('any sequence of clicks, drags, pins, removals and follows', () => {
  it('keeps the anchors finite and strictly increasing in time and beat', () => {
    const duration = 30;
    for (let seed = 1; seed <= 200; seed++) {
      const rand = random(seed);
      let anchors: Anchors = placeDownbeat(rand() * 2);
      for (let move = 0; move < 40; move++) {
        const step = 1 + Math.floor(rand() * 4);
        const beat = 4 * Math.round((rand() - 0.2) * 20);
        const t = rand() * duration;
        const choice = rand();
        let next: Anchors | null;
        if (choice < 0.15) next = placeDownbeat(t);
        else if (choice < 0.3) next = withSecondAnchor(anchors, 120, duration, 4);
        else if (choice < 0.7) next = bmDragMove(anchors, { step, beat, t, lastT: rand() * duration, duration });
        else if (choice < 0.85) next = bmUnpin(anchors, anchors[Math.floor(rand() * anchors.length)]!.beat);
        else {
          const times = Array.from({ length: Math.floor(rand() * 12) }, (_, i) => i * 0.5 + rand() * 0.3);
          next = followedAnchors({ times, first: -Math.floor(rand() * 5) }, 4).anchors;
        }
        if (next) anchors = next;
        const broken = anchors.findIndex(
          (a, i) =>
            !Number.isFinite(a.t) ||
            !Number.isFinite(a.beat) ||
            (i > 0 && !(a.t > anchors[i - 1]!.t && a.beat > anchors[i - 1]!.beat)),
        );
        if (broken >= 0) expect.fail(`seed ${seed}, move ${move}: ${JSON.stringify(anchors)}`);
      }
    }
  });
});
