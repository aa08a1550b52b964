import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { clipAt, freshProject, messages, select, song } from './testing/project';
import { makeTransition } from './transition';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { state } from '../model/project';

// Neither song is beat-matched: at 120 BPM a second of either is two beats.
beforeEach(() => {
  freshProject(3);
  song('Music/First Song.mp3', {}, 600);
  song('Music/Second.flac', {}, 600);
});

function songs(first: { start: number; beats: number }, second: { start: number; beats: number }) {
  const a = clipAt(0, first.start, { offset: 0, length: first.beats / 2 }, 'Music/First Song.mp3');
  const b = clipAt(1, second.start, { offset: 0, length: second.beats / 2 }, 'Music/Second.flac');
  return [a, b] as const;
}

describe('a transition', () => {
  it.each([
    // bars, first clip, second clip: where the second starts, the fades, the bars said
    [8, { start: 0, beats: 128 }, { start: 300, beats: 200 }, 96, 32, 32, 8],
    [8, { start: 0, beats: 128 }, { start: 50, beats: 20 }, 96, 32, 20, 8],
    [4, { start: 0, beats: 6 }, { start: 40, beats: 40 }, 4, 2, 2, 1],
    [16, { start: 8, beats: 123 }, { start: 500, beats: 400 }, 68, 63, 63, 16],
  ])('over %i bars of %j and %j starts the second at %d', (bars, first, second, at, fadeOut, fadeIn, said) => {
    const [a, b] = songs(first, second);
    select(b, a);
    makeTransition(bars);
    expect(b.startBeat).toBe(at);
    expect(a).toMatchObject({ startBeat: first.start, fadeOut, fadeOutCurve: 'smooth' });
    expect(b).toMatchObject({ fadeIn, fadeInCurve: 'smooth' });
    expect(clipEnd(a) - b.startBeat).toBe(fadeOut);
    expect(messages()).toEqual([`Transition over ${said} bars: "First Song" fades into "Second"`]);
  });

  it.each([
    ['one clip', 1, 'Select two clips from different songs (Shift+click), then choose Make transition'],
    ['two clips of one song', 2, 'Select two clips from different songs (Shift+click), then choose Make transition'],
    ['a first clip shorter than a bar', 3, 'The first clip is too short for that transition'],
  ])('with %s is refused', (_, setUp, message) => {
    const [a, b] = songs({ start: 0, beats: 3 }, { start: 20, beats: 8 });
    if (setUp === 1) select(a);
    if (setUp === 2) select(a, clipAt(2, 8, {}, a.sourceId));
    if (setUp === 3) select(a, b);
    makeTransition(4);
    expect(messages()).toEqual([message]);
    expect(canUndo()).toBe(false);
    expect(b.startBeat).toBe(20);
  });

  it("takes each song's last clip in clip order and moves the later song's group with it", () => {
    const [early, b] = songs({ start: 0, beats: 8 }, { start: 100, beats: 16 });
    const a = clipAt(2, 40, { offset: 0, length: 16 }, early.sourceId);
    const stem = clipAt(2, 100, { group: 'g1' }, 'stem.wav');
    b.group = 'g1';
    select(early, b, a);
    makeTransition(4);
    // The first song ends at 72; its clip at 40 is the one that fades out.
    expect(b.startBeat).toBe(56);
    expect(stem.startBeat).toBe(56);
    expect(a.fadeOut).toBe(16);
    expect(early).not.toHaveProperty('fadeOut');
    undo();
    expect(state.clips.map((c) => c.startBeat)).toEqual([0, 100, 40, 100]);
  });

  it('leaves the first song in place when it is grouped with the second', () => {
    const [a, b] = songs({ start: 0, beats: 64 }, { start: 200, beats: 64 });
    a.group = b.group = 'g1';
    select(a, b);
    makeTransition(4);
    expect([a.startBeat, b.startBeat]).toEqual([0, 48]);
  });

  it('cuts what it moves before beat 0 off the clips grouped with the later song', () => {
    const a = clipAt(0, 0, { offset: 0, length: 64 }, 'Music/First Song.mp3');
    // An earlier piece of the second song, selected too: the song's last clip in the list leads.
    const gone = clipAt(1, 160, { length: 10, group: 'g1' }, 'Music/Second.flac');
    const b = clipAt(1, 300, { offset: 0, length: 32, group: 'g1' }, 'Music/Second.flac');
    // 54 beats before 0 once b moves back by 204 beats: 27 s of its file are cut off.
    const intro = clipAt(2, 150, { offset: 1, length: 40, fadeIn: 60, fadeInCurve: 'slow', group: 'g1' }, 'stem.wav');
    select(a, gone, b);
    makeTransition(8);
    expect(b.startBeat).toBe(96);
    const rest = state.clips.find((c) => c.id === intro.id)!;
    expect(rest).toMatchObject({ startBeat: 0, offset: 28, length: 13, fadeIn: 6, fadeInCurve: 'slow', group: 'g1' });
    expect(clipEnd(rest)).toBe(26);
    expect(state.clips.map((c) => c.id)).toEqual([a.id, b.id, intro.id]);
    expect(editor.selection).toEqual(new Set([a.id, b.id]));
    undo();
    expect(state.clips.map((c) => c.startBeat)).toEqual([0, 160, 300, 150]);
  });
});
