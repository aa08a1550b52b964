import { beforeEach, describe, expect, it } from 'vitest';

import { clipBeatAt, clipEnd, clipLenBeats, clipSrcAt } from './clipTiming';
import { editor, resetEditor } from './editor';
import { makeTempoMarker, newProjectState, replaceState, state, type Clip } from './project';
import type { Source } from './source';
import { srcTimeAtBeat } from './sourceTiming';

function addSource(id: string, fields: Partial<Source>): Source {
  // Only the timing fields matter here; the rest of the record belongs to the audio sources.
  const src = { id, bpm: 120, firstBeat: 0, beatmatch: true, ...fields } as Source;
  editor.sources.set(id, src);
  return src;
}

function clip(sourceId: string, fields: Partial<Clip>): Clip {
  return { id: 'c1', trackId: 't1', sourceId, startBeat: 0, offset: 0, length: 30, gain: 1, ...fields };
}

const tempoMaps: Array<[string, () => void]> = [
  ['steady 120', () => {}],
  ['steady 87', () => (state.bpm = 87)],
  [
    'ramps and jumps',
    () => (state.tempos = [makeTempoMarker(6, 150, true), makeTempoMarker(11, 70), makeTempoMarker(16, 100, true)]),
  ],
];

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

describe('a beat-matched clip', () => {
  it('hears the file beat that matches the timeline beat at any project tempo', () => {
    const src = addSource('loop.wav', { bpm: 100, firstBeat: 0.3 });
    // The clip starts at the file's beat 4.
    const c = clip('loop.wav', { startBeat: 10, offset: srcTimeAtBeat(src, 4) });
    for (const [what, setUp] of tempoMaps) {
      setUp();
      expect(clipSrcAt(c, 12), what).toBeCloseTo(srcTimeAtBeat(src, 6), 12);
    }
  });

  it('follows the anchors of its beat map', () => {
    addSource('live.wav', {
      beatMap: [
        { t: 0, beat: 0 },
        { t: 2, beat: 4 },
        { t: 5, beat: 8 },
      ],
    });
    const c = clip('live.wav', { startBeat: 2, offset: 1, length: 4 });
    expect(clipSrcAt(c, 4)).toBeCloseTo(2, 12);
    expect(clipSrcAt(c, 6)).toBeCloseTo(3.5, 12);
    expect(clipLenBeats(c)).toBeCloseTo(6, 12);
  });
});

describe('a clip whose file is not beat-matched', () => {
  it('keeps its length in seconds, so its length in beats follows the start tempo', () => {
    addSource('talk.wav', { beatmatch: false });
    const c = clip('talk.wav', { length: 30 });
    expect(clipLenBeats(c)).toBe(60);
    state.bpm = 60;
    expect(clipLenBeats(c)).toBe(30);
    expect(clipEnd({ ...c, startBeat: 4 })).toBe(34);
  });

  it('maps time like a file without tempo when its source is unknown or has no tempo', () => {
    addSource('no-tempo.wav', { bpm: null });
    for (const id of ['missing.wav', 'no-tempo.wav']) {
      const c = clip(id, { startBeat: 8, offset: 2 });
      expect(clipSrcAt(c, 10), id).toBe(3);
    }
  });
});

describe('clipBeatAt', () => {
  it('inverts clipSrcAt for both kinds of file across tempo changes', () => {
    addSource('matched.wav', { bpm: 93, firstBeat: 0.21 });
    addSource('mapped.wav', {
      beatMap: [
        { t: 0.4, beat: 0 },
        { t: 2.9, beat: 4 },
        { t: 5.1, beat: 8 },
      ],
    });
    addSource('free.wav', { beatmatch: false });
    tempoMaps[2]![1]();
    for (const id of ['matched.wav', 'mapped.wav', 'free.wav']) {
      const c = clip(id, { startBeat: 3.5, offset: 1.25 });
      for (let i = 0; i < 200; i++) {
        const b = 3.5 + 20 * ((i * 0.6180339887498949) % 1);
        expect(clipBeatAt(c, clipSrcAt(c, b)), `${id} at beat ${b}`).toBeCloseTo(b, 9);
      }
    }
  });
});
