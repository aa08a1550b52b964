import { beforeEach, describe, expect, it } from 'vitest';

import { beatMapNote, fadeHint, keyHint, placeHint, rateLine, tempoHint } from './propertyTexts';
import { clipAt, freshProject, song as knownSong } from '../edit/testing/project';
import { makeTempoMarker, state, type Clip } from '../model/project';
import type { Source } from '../model/source';

/** A 128 BPM song of 3:05, analysed. */
function song(fields: Partial<Source> = {}): Source {
  return knownSong('Song.wav', { bpm: 128, detectedBpm: 128, ...fields }, 185);
}

/** A clip of 8 s of a song that is not beat-matched: 16 beats at 120 BPM. */
function clip(startBeat: number, fields: Partial<Clip> = {}): Clip {
  return clipAt(0, startBeat, { offset: 0, length: 8, ...fields }, 'Free.wav');
}

beforeEach(() => {
  freshProject();
});

describe('the detected tempo', () => {
  it.each([
    [{}, 'Detected: 128 BPM · 3:05'],
    [{ detectedBpm: 127.983 }, 'Detected: 127.98 BPM · 3:05'],
    [{ detectedBpm: null, analyzed: false, duration: null }, 'Detected: analyzing…'],
    [{ detectedBpm: 0 }, 'Detected: not detected · 3:05'],
    // A file that could not be read is analysed no further.
    [{ detectedBpm: null, analyzed: false, error: true, duration: null }, 'Detected: not detected'],
    [{ loopKind: 'ACID loop', detectedBpm: 95 }, 'ACID loop: 95 BPM · 3:05'],
    [{ loopKind: 'ACID one-shot', detectedBpm: 0, duration: 1.5 }, 'ACID one-shot: not detected · 0:01'],
  ] satisfies Array<[Partial<Source>, string]>)('%j reads "%s"', (fields, text) => {
    expect(tempoHint(song(fields))).toBe(text);
  });
});

describe('the key', () => {
  it('shows where a pitch shift takes it', () => {
    const am = song({ key: { pc: 9, mode: 'minor' } });
    const shifted = keyHint(am, 2);
    expect(
      shifted.kind === 'key' && [
        shifted.own.camelot,
        shifted.own.name,
        shifted.shifted?.camelot,
        shifted.shifted?.name,
      ],
    ).toEqual(['8A', 'Am', '10A', 'Bm']);
    const own = keyHint(am, 0);
    expect(own.kind === 'key' && own.shifted).toBeNull();
  });

  it.each([
    [{ analyzed: false }, 'analyzing…'],
    [{ key: null }, 'not detected'],
    [{ analyzed: true }, 'not detected'],
  ] satisfies Array<[Partial<Source>, string]>)('without one, %j reads "%s"', (fields, text) => {
    expect(keyHint(song(fields))).toEqual({ kind: 'text', text });
  });
});

describe('the rate line', () => {
  it.each([
    [{ bpm: null }, 'Enter a tempo to enable beat-matching.'],
    [{ beatmatch: false }, 'Plays at its original speed.'],
    [{ bpm: 120.005 }, 'Already at project tempo.'],
    [{}, 'Playing at 93.8% speed to match 120 BPM (pitch kept).'],
  ] satisfies Array<[Partial<Source>, string]>)('%j: "%s"', (fields, text) => {
    expect(rateLine(song(fields), 0, 'pitch')).toBe(text);
  });

  it('reads the tempo at the beat, the stretch mode and the tempo changes', () => {
    state.tempos = [makeTempoMarker(16, 96)];
    expect(rateLine(song(), 20, 'resample')).toBe(
      'Playing at 75.0% speed to match 96 BPM (pitch shifts), following tempo changes.',
    );
  });
});

describe('the beat map note', () => {
  it.each([
    [null, ''],
    [
      [
        { t: 0, beat: 0 },
        { t: 2, beat: 4 },
      ],
      'beat-mapped',
    ],
    [
      [
        { t: 0, beat: 0 },
        { t: 2, beat: 4 },
        { t: 4.1, beat: 8 },
        { t: 6, beat: 12 },
      ],
      'beat map: 3 bars',
    ],
  ] satisfies Array<[Source['beatMap'], string]>)('%j: "%s"', (beatMap, text) => {
    expect(beatMapNote(song({ beatMap }))).toBe(text);
  });
});

describe('a clip', () => {
  it('says where it lies in bars and how long it lasts on the tempo map', () => {
    // 8 s of a file that is not beat-matched: 16 beats at 120 BPM from beat 6.
    expect(placeHint(clip(6))).toBe('Starts at 2.3.000 · length 0:08.000');
  });

  it('counts an automatic crossfade as the fade it is', () => {
    // The second clip starts 2 beats (1 s) before the first ends.
    const first = clip(0, { fadeIn: 1 });
    clip(14);
    expect(fadeHint(first)).toBe('Fade in 0.50 s · fade out 1.00 s — drag the top corners');
  });
});
