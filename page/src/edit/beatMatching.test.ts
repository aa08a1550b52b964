import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  alignSourceTimeToGrid,
  beatClip,
  markBeat,
  measureTempo,
  nudgeClips,
  redetect,
  setSourceBpm,
  tapLabel,
  tapLabelChanged,
  tapTempo,
} from './beatMatching';
import { canUndo, clearUndo, undo } from './editPath';
import { cacheKey } from '../audio/analysisCache';
import { newSourceRecord } from '../audio/sourceRecord';
import { memoryFile } from '../audio/testing/audioBytes';
import { MemoryStorage } from '../audio/testing/memoryStorage';
import { clipBeatAt, clipSrcAt } from '../model/clipTiming';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { newProjectState, replaceState, state, type Clip } from '../model/project';
import type { Source } from '../model/source';

let said: string[];
let store: MemoryStorage;
let stopMessages: () => void;

function song(fields: Partial<Source> = {}): Source {
  const src = newSourceRecord('Song.wav', memoryFile(new ArrayBuffer(0), 'Song.wav'), 'Song.wav', null);
  Object.assign(src, { bpm: 120, detectedBpm: 120, firstBeat: 0, detectedFirstBeat: 0, duration: 60, ...fields });
  editor.sources.set(src.id, src);
  return src;
}

function place(startBeat: number, fields: Partial<Clip> = {}, selected = true): Clip {
  const clip: Clip = {
    id: `c${state.clips.length + 1}`,
    trackId: 't1',
    sourceId: 'Song.wav',
    startBeat,
    offset: 0,
    length: 30,
    gain: 1,
    ...fields,
  };
  state.clips.push(clip);
  if (selected) editor.selection.add(clip.id);
  return clip;
}

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  clearUndo();
  said = [];
  store = new MemoryStorage();
  vi.stubGlobal('localStorage', store);
  stopMessages = showMessagesOn({ toast: (message) => said.push(message), status: () => {} });
});

afterEach(() => {
  stopMessages();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('finding the tempo by hand', () => {
  it('marks a downbeat at 1.30 s and measures 4 bars to 9.31 s: 119.85 BPM', () => {
    const src = song();
    const c = place(0);
    // The playhead on second 1.30 of the file.
    markBeat(2.6);
    expect(src.firstBeat).toBeCloseTo(0.3, 12);
    expect(src.markA).toBeCloseTo(1.3, 12);
    expect(said).toEqual(['Downbeat marked. Now put the playhead on a downbeat a few bars later and press Shift+D.']);
    // The mark lies on a whole beat, and the playhead with it.
    expect(clipBeatAt(c, 1.3)).toBeCloseTo(3, 12);
    expect(editor.playhead).toBe(3);
    expect(JSON.parse(store.getItem(cacheKey(src))!)).toMatchObject({ firstBeat: src.firstBeat });

    const at931 = clipBeatAt(c, 9.31);
    measureTempo(at931);
    expect(src.bpm).toBe(119.85);
    expect(said.at(-1)).toBe('Tempo measured: 119.85 BPM (4 bars between your marks)');
    expect(src.firstBeat).toBeCloseTo(1.3 % (60 / 119.85), 12);
    const markAt = clipBeatAt(c, 1.3);
    expect(markAt - Math.round(markAt)).toBeCloseTo(0, 9);
    // The playhead stays where it was.
    expect(editor.playhead).toBe(3);
  });

  it("undoes a measured tempo back to the file's timing, but keeps its downbeat mark", () => {
    const src = song({
      beatMap: [
        { t: 0, beat: 0 },
        { t: 30, beat: 61 },
      ],
    });
    place(0);
    markBeat(2.6);
    const marked = src.markA;
    measureTempo(20);
    undo();
    undo();
    expect(src).toMatchObject({ bpm: 120, firstBeat: 0, markA: marked });
    expect(src.beatMap).toHaveLength(2);
  });

  it.each([
    [
      'no clip is selected',
      () => (song(), place(0, {}, false)),
      () => markBeat(2),
      'Select a clip and put the playhead on a beat inside it',
    ],
    [
      'the playhead is outside the clip',
      () => (song(), place(4)),
      () => markBeat(2),
      'Select a clip and put the playhead on a beat inside it',
    ],
    ['the file has no tempo', () => (song({ bpm: null }), place(0)), () => markBeat(2), 'Enter or tap a tempo first'],
    ['no clip is selected to measure', () => song(), () => measureTempo(9), 'Select a clip first'],
    [
      'no downbeat was marked',
      () => (song(), place(0)),
      () => measureTempo(9),
      'Mark a downbeat first: put the playhead on beat 1 of a bar and press D',
    ],
    [
      'the playhead is under a second from the mark',
      () => (song({ markA: 1.3 }), place(0)),
      () => measureTempo(4.5),
      'Move at least a second away from the first mark',
    ],
    [
      'redetecting a file without a detected tempo',
      () => song({ detectedBpm: 0 }),
      () => redetect(editor.sources.get('Song.wav')!),
      'No tempo was detected for this file',
    ],
  ])('says why and changes nothing when %s', (_, setUp, act, message) => {
    setUp();
    const before = JSON.stringify(
      [...editor.sources.values()].map(({ bpm, firstBeat, markA }) => [bpm, firstBeat, markA]),
    );
    act();
    expect(said).toEqual([message]);
    expect(canUndo()).toBe(false);
    expect(
      JSON.stringify([...editor.sources.values()].map(({ bpm, firstBeat, markA }) => [bpm, firstBeat, markA])),
    ).toBe(before);
  });

  it('goes back to the detected timing, dropping the mark and the beat map', () => {
    const src = song({ bpm: 90, firstBeat: 0.4, detectedBpm: 128, detectedFirstBeat: 0.12, markA: 2, beatMap: [] });
    redetect(src);
    expect(src).toMatchObject({ bpm: 128, firstBeat: 0.12, markA: null, beatMap: null });
    expect(canUndo()).toBe(true);
  });
});

describe('the file tempo', () => {
  it.each([
    [123.456, 123.46],
    [500, 100],
    [19.99, 100],
    [NaN, 100],
    [100.001, 100],
  ])('set to %d is %d', (typed, kept) => {
    const src = song({ bpm: 100 });
    setSourceBpm(src, typed);
    expect(src.bpm).toBe(kept);
    expect(canUndo()).toBe(kept !== 100);
  });
});

describe('the clip of the beat tools', () => {
  it('is the first selected clip under the playhead, else the first selected', () => {
    song();
    const first = place(0);
    place(100, {}, false);
    const third = place(200);
    editor.playhead = 210;
    expect(beatClip()).toBe(third);
    editor.playhead = 150;
    expect(beatClip()).toBe(first);
    editor.selection.clear();
    expect(beatClip()).toBeNull();
  });

  it('is aligned by whole beats onward when aligning would move it before 0', () => {
    song();
    const c = place(0);
    // Second 0.3 lies at beat 0.6: aligned to beat 1, the clip would start at 0.4; second 0.1 at
    // beat 0.2 would go to beat 0 and start at −0.2, so it moves on by one beat.
    expect(alignSourceTimeToGrid(c, 0.3)).toBe(1);
    expect(c.startBeat).toBeCloseTo(0.4, 12);
    c.startBeat = 0;
    expect(alignSourceTimeToGrid(c, 0.1)).toBe(1);
    expect(c.startBeat).toBeCloseTo(0.8, 12);
    expect(clipSrcAt(c, 1)).toBeCloseTo(0.1, 12);
  });
});

describe('nudging', () => {
  it('moves selected clips by milliseconds at the tempo where each starts, never below 0', () => {
    song();
    const a = place(8);
    const b = place(0);
    const unselected = place(16, {}, false);
    nudgeClips(10);
    expect(a.startBeat).toBeCloseTo(8.02, 12);
    expect(b.startBeat).toBeCloseTo(0.02, 12);
    expect(unselected.startBeat).toBe(16);
    nudgeClips(-1);
    nudgeClips(-10);
    expect(a.startBeat).toBeCloseTo(7.998, 12);
    expect(b.startBeat).toBe(0);
    undo();
    undo();
    undo();
    expect(state.clips.map((c) => c.startBeat)).toEqual([8, 0, 16]);
  });

  it('takes no undo step without a selection', () => {
    song();
    place(0, {}, false);
    nudgeClips(10);
    expect(canUndo()).toBe(false);
  });
});

describe('tap tempo', () => {
  beforeEach(() => vi.useFakeTimers());
  // The taps of one test end before the next begins.
  afterEach(() => vi.runOnlyPendingTimers());

  const tapEvery = (ms: number, times: number, from = 0) => {
    for (let i = 0; i < times; i++) tapTempo({ now: from + i * ms });
  };

  it('counts four taps 500 ms apart to 120 BPM, which the file takes 1500 ms after the last', () => {
    const src = song({ bpm: 97 });
    place(0);
    const labels: string[] = [];
    const stop = tapLabelChanged.listen((label) => labels.push(label));
    tapEvery(500, 4);
    expect(labels).toEqual(['Tap (1/4)', 'Tap (2/4)', 'Tap (3/4)', 'Tap: 120']);
    vi.advanceTimersByTime(1499);
    expect(src.bpm).toBe(97);
    vi.advanceTimersByTime(1);
    stop();
    expect(src.bpm).toBe(120);
    expect(said).toEqual(['Tempo set to 120 BPM by tapping']);
    expect(labels.at(-1)).toBe('Tap tempo');
    undo();
    expect(src.bpm).toBe(97);
  });

  it.each([
    ['a pause over 2 s starts the count again', () => (tapEvery(500, 3), tapTempo({ now: 3001 })), 'Tap (1/4)'],
    ['a pause of exactly 2 s does not', () => (tapEvery(500, 3), tapTempo({ now: 3000 })), 'Tap: 60'],
    ['only the last 17 taps count', () => (tapEvery(300, 4), tapEvery(500, 17, 1400)), 'Tap: 120'],
    ['the tempo is rounded to a tenth', () => tapEvery(487, 5), 'Tap: 123.2'],
  ])('%s', (_, taps, label) => {
    song();
    place(0);
    taps();
    expect(tapLabel()).toBe(label);
  });

  it('without a file asks for one; with a library song, taps along to it', () => {
    tapTempo({ now: 0 });
    expect(said).toEqual(['Select a clip or library file, then tap along']);
    const src = song({ bpm: 100 });
    for (let i = 0; i < 4; i++) tapTempo({ librarySong: src, now: i * 600 });
    vi.advanceTimersByTime(1500);
    expect(src.bpm).toBe(100);
    // Already its tempo: nothing to undo, and it is said all the same.
    expect(said.at(-1)).toBe('Tempo set to 100 BPM by tapping');
  });

  it('fewer than four taps change nothing and reset the button', () => {
    const src = song({ bpm: 97 });
    place(0);
    tapEvery(500, 3);
    vi.advanceTimersByTime(1500);
    expect(src.bpm).toBe(97);
    expect(tapLabel()).toBe('Tap tempo');
    expect(said).toEqual([]);
  });
});
