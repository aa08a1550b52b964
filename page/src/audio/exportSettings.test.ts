import { describe, expect, it } from 'vitest';

import {
  EXPORT_DEFAULTS,
  EXPORT_KEY,
  estimatedBytes,
  exportFileName,
  exportInfo,
  exportSettings,
  fitToFormat,
  storeExportSettings,
  type ExportSettings,
} from './exportSettings';
import { memoryStorageForEachTest } from './testing/memoryStorage';

const store = memoryStorageForEachTest();
const settings = (changes: Partial<ExportSettings>): ExportSettings => ({ ...EXPORT_DEFAULTS, ...changes });

describe('remembered export settings', () => {
  it('reads back what was stored', () => {
    const chosen = settings({
      format: 'mp3',
      kbps: 192,
      rate: 48000,
      master: 'club',
      masterStyle: 'warm',
      name: 'Set',
    });
    storeExportSettings(chosen);
    expect(exportSettings()).toEqual(chosen);
  });

  it.each([
    ['absent', null],
    ['not JSON', '{"format": "mp3"'],
    ['not a record', '[1, 2]'],
    ['a number', '42'],
  ])('gives the defaults for an entry that is %s', (_, text) => {
    if (text !== null) store().setItem(EXPORT_KEY, text);
    expect(exportSettings()).toEqual(EXPORT_DEFAULTS);
  });

  it('takes the default for each field outside its values and keeps the rest', () => {
    const damaged = {
      ...{ format: 'flac', bits: 8, rate: '48000', kbps: 320, range: 'loop', normalize: 'yes' },
      ...{ name: 7, split: 'markers', master: 'toString', masterStyle: 'punchy', extra: true },
    };
    store().setItem(EXPORT_KEY, JSON.stringify(damaged));
    expect(exportSettings()).toEqual(settings({ range: 'loop', split: 'markers', masterStyle: 'punchy' }));
  });
});

describe('the choices a format allows', () => {
  it.each([
    [settings({ format: 'mp3', rate: 88200 }), { rate: 44100 }],
    [settings({ format: 'mp3', rate: 48000, bits: 32 }), { rate: 48000, bits: 32 }],
    [settings({ format: 'aiff', bits: 32, rate: 96000 }), { bits: 24, rate: 96000 }],
    [settings({ format: 'wav', bits: 32, rate: 88200 }), { bits: 32, rate: 88200 }],
  ])('%j', (chosen, fitted) => {
    expect(fitToFormat(chosen)).toEqual({ ...chosen, ...fitted });
  });
});

describe('names, sizes and the info line', () => {
  it.each([
    ['Party.MP3', 'wav', 'Party.wav'],
    ['mix.aif', 'aiff', 'mix.aiff'],
    ['  live.set.Wav ', 'mp3', 'live.set.mp3'],
    ['', 'wav', 'wavelorn-mix.wav'],
    ['.MP3', 'wav', 'wavelorn-mix.wav'],
    ['notes.txt', 'aiff', 'notes.txt.aiff'],
  ] as const)('%j as %s → %s', (name, format, file) => {
    expect(exportFileName(name, format)).toBe(file);
  });

  it.each([
    [settings({ format: 'mp3', kbps: 128 }), 60, 960_000],
    [settings({ format: 'wav', bits: 24, rate: 48000 }), 10, 2_880_000],
    [settings({ format: 'aiff', bits: 16, rate: 44100 }), 1, 176_400],
  ])('%j for %d s is %d bytes', (chosen, secs, bytes) => {
    expect(estimatedBytes(chosen, secs)).toBe(bytes);
  });

  it('tells the length, the size and what a split would write', () => {
    const wav = settings({ rate: 44100, bits: 16 });
    expect(exportInfo(wav, 125.9, null)).toBe('2:05 long · about 21.2 MB');
    expect(exportInfo(wav, 60, { count: 3, firstName: '01 - Intro.wav' })).toBe(
      '1:00 long · about 10.1 MB · 3 tracks (01 - Intro.wav, …) into a folder you choose',
    );
    expect(exportInfo(wav, 60, { count: 1, firstName: '01 - A.wav' })).toContain(' · 1 track (01 - A.wav, …)');
    expect(exportInfo(wav, 60, { count: 0, firstName: '' })).toBe(
      '1:00 long · about 10.1 MB · no markers yet: press M where each track should start',
    );
  });
});
