import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from './editor';
import { makeTempoMarker, newProjectState, replaceState, state } from './project';
import type { BeatAnchor, Source } from './source';
import {
  firstBeatTime,
  hasMap,
  matched,
  rateOf,
  srcBeatAt,
  srcBpmAt,
  srcSpanBeats,
  srcTimeAtBeat,
} from './sourceTiming';

function song(fields: Partial<Source> = {}): Source {
  // Only the timing fields matter here; the rest of the record belongs to the audio sources.
  return { id: 'song.wav', bpm: 120, firstBeat: 0.5, beatmatch: true, ...fields } as Source;
}

// A song that starts at 100 BPM and speeds up to 120, mapped by hand.
const drifting: BeatAnchor[] = [
  { t: 1, beat: 0 },
  { t: 3.4, beat: 4 },
  { t: 5.6, beat: 8 },
  { t: 7.6, beat: 12 },
];

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

describe('a file without a beat map', () => {
  it('counts beats from its first beat at its own tempo', () => {
    const src = song();
    expect(srcBeatAt(src, 2.5)).toBe(4);
    expect(srcTimeAtBeat(src, 4)).toBe(2.5);
    expect(srcBeatAt({ id: 'x.wav', bpm: 120, beatmatch: true } as Source, 1)).toBe(2);
    expect(srcBpmAt(src, 10)).toBe(120);
    expect(firstBeatTime(src)).toBe(0.5);
  });

  it('is beat-matched only when known, switched on and with a tempo', () => {
    const cases: Array<[string, Source | undefined, boolean]> = [
      ['a normal song', song(), true],
      ['an unknown source', undefined, false],
      ['beat matching off', song({ beatmatch: false }), false],
      ['no tempo', song({ bpm: null }), false],
      ['tempo 0', song({ bpm: 0 }), false],
      ['no beat-matching field (the default, on)', song({ beatmatch: undefined as unknown as boolean }), true],
    ];
    for (const [what, src, expected] of cases) expect(matched(src), what).toBe(expected);
  });

  it('plays at the project tempo over its own when matched', () => {
    state.tempos = [makeTempoMarker(8, 90)];
    expect(rateOf(song(), 0)).toBe(1);
    expect(rateOf(song(), 9)).toBe(0.75);
    expect(rateOf(song({ beatmatch: false }), 9)).toBe(1);
  });
});

describe('a beat-mapped file', () => {
  const src = song({ beatMap: drifting });

  it('interpolates between anchors and extends the outer pairs beyond the map', () => {
    expect(hasMap(src)).toBe(true);
    expect(hasMap(song({ beatMap: [{ t: 1, beat: 0 }] }))).toBe(false);
    const cases: Array<[number, number]> = [
      [1, 0],
      [2.2, 2],
      [4.5, 6],
      [7.6, 12],
      [0, -1 / 0.6], // before the first anchor: the first pair's 100 BPM
      [8.6, 14], // after the last anchor: the last pair's 120 BPM
    ];
    for (const [t, beat] of cases) expect(srcBeatAt(src, t), `second ${t}`).toBeCloseTo(beat, 12);
  });

  it('maps beats back to the same seconds, inside and outside the map', () => {
    for (let i = 0; i < 400; i++) {
      const t = -3 + 15 * ((i * 0.6180339887498949) % 1);
      expect(srcTimeAtBeat(src, srcBeatAt(src, t))).toBeCloseTo(t, 10);
    }
  });

  it('measures its tempo around a point, and finds its first whole beat in the file', () => {
    expect(srcBpmAt(src, 2)).toBeCloseTo(100, 9);
    expect(srcBpmAt(src, 7)).toBeCloseTo(120, 9);
    // Beat −1 (the first pair's tempo extended back) still lies inside the file.
    expect(firstBeatTime(src)).toBeCloseTo(0.4, 12);
    // Here beat 0 lies before the file starts: the first whole beat inside it is beat 1.
    const late = song({ beatMap: drifting.map((a) => ({ t: a.t - 1.3, beat: a.beat })) });
    expect(firstBeatTime(late)).toBeCloseTo(0.3, 12);
  });
});

describe('srcSpanBeats', () => {
  it('follows the project tempo for a file that is not beat-matched', () => {
    state.tempos = [makeTempoMarker(4, 60)];
    // 2 s from beat 0: 4 beats at 120 reach beat 4 after 2 s.
    expect(srcSpanBeats(song({ beatmatch: false }), 0, 2)).toBeCloseTo(4, 12);
    expect(srcSpanBeats(undefined, 4, 2)).toBeCloseTo(2, 12);
  });

  it("counts the file's own beats from its first beat when beat-matched, wherever it lands", () => {
    editor.sources.set('song.wav', song());
    expect(srcSpanBeats(song(), 0, 3)).toBe(6);
    expect(srcSpanBeats(song(), 37, 3)).toBe(6);
    // From beat −1 at 0.4 s to beat 8 at 5.6 s.
    expect(srcSpanBeats(song({ beatMap: drifting }), 0, 5.2)).toBeCloseTo(9, 12);
  });
});
