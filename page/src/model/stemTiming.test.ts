import { describe, expect, it } from 'vitest';

import type { Source } from './source';
import {
  parseSharedTiming,
  pickTiming,
  sameTiming,
  sharedTimingText,
  STEM_DIR_RE,
  stemDir,
  stemRank,
  type StemPlaces,
} from './stemTiming';

/** A file with only what finding its folder and rank reads. */
function file(fields: Record<string, unknown>): StemPlaces & { name: string } {
  const places = { id: 'x', bpm: 120, beatmatch: true, file: null, folder: null, path: 'x.wav', name: 'x.wav' };
  return { ...places, ...fields } as unknown as StemPlaces & { name: string };
}

describe('stems folders', () => {
  it.each([
    ['Song (4 stems)', true],
    ['Song (6 stems fast, mp3)', true],
    ['Song (vocals + instrumental) 2', true],
    ['SONG (2 STEMS, MP3)', true],
    ['(4 stems)', true],
    ['Song (4 stems) copy', false],
    ['Song (stems)', false],
    ['Song (4 stems slow)', false],
    ['Song (4 stems', false],
    ['Song (vocals + instrumental)2', false],
  ])('%s: %s', (name, stems) => {
    expect(STEM_DIR_RE.test(name)).toBe(stems);
  });

  it.each([
    ['its own stems folder', { stemOf: '/m/Song (4 stems)', absPath: '/x/Other (2 stems)/a.wav' }, '/m/Song (4 stems)'],
    ['a Windows stems folder', { stemOf: 'D:\\Stems\\Song (4 stems)' }, 'D:\\Stems\\Song (4 stems)'],
    ['a network stems folder', { stemOf: '\\\\nas\\Song (4 stems)' }, '\\\\nas\\Song (4 stems)'],
    ['a relative stemOf, ignored', { stemOf: 'Song (4 stems)' }, null],
    ['a stemOf going up, ignored', { stemOf: '/m/Song (4 stems)/../../etc/Song (4 stems)' }, null],
    ['a stemOf of another name, ignored', { stemOf: '/home/me/.config' }, null],
    ['an ignored stemOf, then its own place', { stemOf: '/tmp', absPath: '/m/S (2 stems)/a.wav' }, '/m/S (2 stems)'],
    ['where it was found', { absPath: '/m/Song (4 stems)/drums.wav' }, '/m/Song (4 stems)'],
    ['its file on disk', { file: { path: 'C:\\M\\Song (4 stems)\\bass.wav' } }, 'C:\\M\\Song (4 stems)'],
    ['where the program saved it', { serverPath: '/s/Song (6 stems fast)/piano.wav' }, '/s/Song (6 stems fast)'],
    ['its library folder', { folder: 'Music', path: 'Song (4 stems)/drums.wav' }, 'Music/Song (4 stems)'],
    ['a song in the library root', { folder: 'Song (4 stems)', path: 'drums.wav' }, 'Song (4 stems)'],
    ['a plain song', { absPath: '/m/Album/song.wav', folder: 'Music', path: 'Album/song.wav' }, null],
  ])('a file with %s', (_, places, dir) => {
    expect(stemDir(file(places))).toBe(dir);
  });

  it.each([
    ['drums.wav', 0],
    ['Drums.flac', 0],
    ['bass 2.wav', 1],
    ['instrumental.wav', 3],
    ['vocals.mp3', 6],
    ['drumsy.wav', 99],
    ['song.wav', 99],
  ])('rank %s as %i', (name, rank) => {
    expect(stemRank(file({ name }))).toBe(rank);
  });
});

describe('a shared timing', () => {
  it('has every field, missing ones null, and compares by their JSON texts', () => {
    const a = { id: 'a', bpm: 128, beatmatch: true, firstBeat: 0.1 } as Source;
    expect(pickTiming(a)).toEqual({
      bpm: 128,
      detectedBpm: null,
      firstBeat: 0.1,
      detectedFirstBeat: null,
      beatMap: null,
      beatmatch: true,
    });
    expect(sameTiming(a, { ...a, detectedBpm: null, markA: 3 } as Source)).toBe(true);
    expect(sameTiming(a, { ...a, beatMap: [{ t: 0, beat: 0 }] } as Source)).toBe(false);
    expect(sameTiming(a, pickTiming(a))).toBe(true);
  });

  const timing = {
    bpm: 127.9,
    detectedBpm: 127.9,
    firstBeat: 0.2,
    detectedFirstBeat: 0.2,
    beatMap: [
      { t: 0.2, beat: 0 },
      { t: 8, beat: 16.5 },
    ],
    beatmatch: true,
  };

  it('is written with an indentation of one space and reads back', () => {
    const text = sharedTimingText('drums.wav', timing);
    expect(text).toBe(JSON.stringify({ song: 'drums.wav', ...timing }, null, 1));
    expect(text.split('\n')[1]).toBe(' "song": "drums.wav",');
    expect(parseSharedTiming(text)).toEqual(timing);
  });

  it.each([
    ['a byte order mark', `\uFEFF${JSON.stringify({ song: 'a', bpm: 120 })}`, { bpm: 120 }],
    ['only a tempo', '{"bpm": 90.5}', { bpm: 90.5 }],
    ['a tempo of 0', '{"bpm": 0}', null],
    ['no tempo', '{"bpm": null, "firstBeat": 0.3}', null],
    ['a negative tempo', '{"bpm": -120}', null],
    ['text for a tempo', '{"bpm": "120"}', null],
    ['anchors out of order', '{"bpm": 120, "beatMap": [{"t": 2, "beat": 4}, {"t": 1, "beat": 8}]}', null],
    ['a list', '[120]', null],
    ['no JSON', 'bpm=120', null],
  ])('a file with %s', (_, text, fields) => {
    const absent = { detectedBpm: null, firstBeat: null, detectedFirstBeat: null, beatMap: null, beatmatch: null };
    expect(parseSharedTiming(text)).toEqual(fields && { ...absent, ...fields });
  });
});
