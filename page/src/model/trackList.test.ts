import { describe, expect, it } from 'vitest';

import type { Marker } from './project';
import {
  cueSheetText,
  cueTime,
  listTime,
  splitTracks,
  trackFileName,
  trackListEntries,
  trackListText,
  type TrackEntry,
} from './trackList';

// 120 BPM throughout: two beats a second.
const secOf = (beat: number) => beat / 2;
const marker = (sec: number, name = ''): Marker => ({ id: `m${sec}`, beat: sec * 2, name });
const entries = (markers: Marker[]) => trackListEntries(markers, secOf);

describe('track entries from the markers', () => {
  it.each([
    [
      'markers at 0:30 and 3:00 get an intro first',
      [marker(180, 'Drop'), marker(30, 'Build')],
      ['Intro', 'Build', 'Drop'],
    ],
    ['a first marker within a second gets none', [marker(0.8, 'Start')], ['Start']],
    [
      'unnamed markers are numbered by their place',
      [marker(30), marker(60, 'Two'), marker(90, '  ')],
      ['Intro', 'Track 2', 'Two', 'Track 4'],
    ],
    ['no markers, no entries', [], []],
  ])('%s', (_, markers, names) => {
    expect(entries(markers).map((e) => e.name)).toEqual(names);
  });

  it('gives each entry its beat and time, the intro at 0', () => {
    expect(entries([marker(30, 'A')])).toEqual([
      { name: 'Intro', beat: 0, sec: 0 },
      { name: 'A', beat: 60, sec: 30 },
    ]);
  });
});

describe('split tracks', () => {
  /** Checks the spans run from a to b without gap or overlap and gives them as [name, from s, to s]. */
  function split(markers: Marker[], a: number, b: number) {
    const spans = splitTracks(entries(markers), a * 2, b * 2, secOf);
    spans.forEach((span, i) => expect(span.a).toBe(i === 0 ? a * 2 : spans[i - 1]!.b));
    if (spans.length > 0) expect(spans.at(-1)!.b).toBe(b * 2);
    return spans.map((span) => [span.name, secOf(span.a), secOf(span.b)]);
  }

  it.each([
    [
      'a 5-minute mix at 0:30 and 3:00',
      [marker(30, 'B'), marker(180, 'C')],
      0,
      300,
      [
        ['Intro', 0, 30],
        ['B', 30, 180],
        ['C', 180, 300],
      ],
    ],
    // The 0.8 s before a first marker belong to the first track, not to no file.
    ['a single marker at 0.8 s', [marker(0.8, 'A')], 0, 300, [['A', 0, 300]]],
    [
      'a short track joins the one before',
      [marker(30, 'B'), marker(100, 'C'), marker(100.3, 'D')],
      0,
      300,
      [
        ['Intro', 0, 30],
        ['B', 30, 100.3],
        ['D', 100.3, 300],
      ],
    ],
    [
      'a short first track joins the one after',
      [marker(0.2, 'A'), marker(0.4, 'B'), marker(10, 'C')],
      0,
      20,
      [
        ['B', 0, 10],
        ['C', 10, 20],
      ],
    ],
    [
      'a short last track joins the one before',
      [marker(30, 'B'), marker(59.8, 'C')],
      0,
      60,
      [
        ['Intro', 0, 30],
        ['B', 30, 60],
      ],
    ],
    [
      'a range inside the mix keeps the tracks it crosses',
      [marker(30, 'B'), marker(180, 'C')],
      60,
      200,
      [
        ['B', 60, 180],
        ['C', 180, 200],
      ],
    ],
    ['a range shorter than a track is one track', [marker(0.2, 'A'), marker(0.4, 'B')], 0, 0.45, [['A', 0, 0.45]]],
    ['no markers, no tracks', [], 0, 60, []],
  ])('%s', (_, markers, a, b, expected) => {
    expect(split(markers, a, b)).toEqual(expected);
  });
});

describe('track file names', () => {
  it.each([
    [1, 'Intro', 'wav', '01 - Intro.wav'],
    [2, 'A/B: live?', 'wav', '02 - A-B- live-.wav'],
    [3, 'a\\\\b**"c"<d>|', 'mp3', '03 - a-b-c-d-.mp3'],
    [100, 'Last', 'aiff', '100 - Last.aiff'],
    [4, '  ??  ', 'wav', '04 - -.wav'],
    [5, '   ', 'wav', '05 - Track.wav'],
    [6, 'two\nlines\r\tand\u0007bell', 'wav', '06 - two lines  and bell.wav'],
  ])('%i %j → %s', (index, name, ext, file) => {
    expect(trackFileName(index, name, ext)).toBe(file);
  });

  it('fits 255 bytes of UTF-8, cutting between characters', () => {
    const file = trackFileName(7, 'ü'.repeat(200) + '𝄞', 'aiff');
    expect(new TextEncoder().encode(file).length).toBeLessThanOrEqual(255);
    expect(file).toMatch(/^07 - ü+\.aiff$/);
    expect(new TextEncoder().encode(file).length).toBeGreaterThan(252);
  });
});

describe('times', () => {
  it.each([
    [3725, '1:02:05'],
    [59.6, '1:00'],
    [0, '0:00'],
    [65.4, '1:05'],
  ])('list %d s → %s', (sec, text) => expect(listTime(sec)).toBe(text));

  it.each([
    [62.5, '01:02:38'],
    [59.999, '01:00:00'],
    [0, '00:00:00'],
    [6000, '100:00:00'],
  ])('cue %d s → %s', (sec, text) => expect(cueTime(sec)).toBe(text));
});

describe('track list and cue sheet', () => {
  const list: TrackEntry[] = [
    { name: 'Intro', beat: 0, sec: 0 },
    { name: 'Say "hi"', beat: 60, sec: 30 },
    { name: 'Late', beat: 7450, sec: 3725 },
  ];

  it('writes the numbered list with CR LF after every line', () => {
    expect(trackListText('Friday', list)).toBe(
      'Friday\r\n\r\n01. [0:00] Intro\r\n02. [0:30] Say "hi"\r\n03. [1:02:05] Late\r\n',
    );
  });

  it('writes the cue sheet with single quotes for double quotes', () => {
    expect(cueSheetText('The "Mix"', { name: 'set.mp3', type: 'MP3' }, list.slice(0, 2))).toBe(
      [
        `TITLE "The 'Mix'"`,
        'PERFORMER "Tolvanne"',
        'FILE "set.mp3" MP3',
        '  TRACK 01 AUDIO',
        '    TITLE "Intro"',
        '    INDEX 01 00:00:00',
        '  TRACK 02 AUDIO',
        `    TITLE "Say 'hi'"`,
        '    INDEX 01 00:30:00',
        '',
      ].join('\r\n'),
    );
  });

  it('keeps a marker name from a project file on its own line', () => {
    const sneaky = entries([marker(0, 'A"\r\nFILE "x.wav" WAVE\u2028')]);
    const cue = cueSheetText('P\nQ', { name: 'p.wav', type: 'WAVE' }, sneaky);
    expect(cue.split('\r\n')).toHaveLength(7);
    expect(cue).toContain(`    TITLE "A'  FILE 'x.wav' WAVE "\r\n`);
    expect(cue).toContain('TITLE "P Q"\r\n');
    expect(trackListText('P', sneaky).split('\r\n')).toHaveLength(4);
  });
});
