import { describe, expect, it } from 'vitest';

import '../audio/sourceRecord';
import type { Source } from '../model/source';
import { bpmCell, keyCell, lengthCell } from './libraryCells';

const file = { name: 'x.wav', size: 1, lastModified: 0, arrayBuffer: async () => new ArrayBuffer(0) };

function songWith(fields: Partial<Source>): Source {
  return { name: 'x.wav', file, bpm: null, duration: null, analyzed: false, error: false, ...fields } as Source;
}

describe('row cells', () => {
  it.each<[string, Partial<Source>, { text: string; title?: string; pending?: boolean }]>([
    ['a file that cannot be decoded', { error: true, bpm: 120 }, { text: 'err', title: 'Could not decode this file' }],
    ['a whole tempo', { bpm: 128, analyzed: true }, { text: '128' }],
    ['a tempo to one decimal', { bpm: 120.5, analyzed: true }, { text: '120.5' }],
    ['a tempo rounded, its zero dropped', { bpm: 119.96 }, { text: '120' }],
    ['analysed without a tempo', { analyzed: true }, { text: '?' }],
    ['still to be analysed', {}, { text: '…', pending: true }],
    ['a missing file that nothing will analyse', { file: null }, { text: '?' }],
  ])('BPM of %s', (_, fields, expected) => {
    expect(bpmCell(songWith(fields))).toEqual(expected);
  });

  it.each<[string, Partial<Source>, { text: string; title?: string; pending?: boolean }]>([
    ['a minor key', { key: { pc: 9, mode: 'minor' } }, { text: '8A', title: 'Am' }],
    ['a major key', { key: { pc: 6, mode: 'major' } }, { text: '2B', title: 'F#' }],
    ['no key found', { key: null, analyzed: true }, { text: '' }],
    ['a key still to come', { analyzed: true }, { text: '…', pending: true }],
    ['a file that cannot be decoded', { error: true }, { text: '' }],
  ])('key of %s', (_, fields, expected) => {
    expect(keyCell(songWith(fields))).toEqual(expected);
  });

  it.each([
    [185, '3:05'],
    [185.99, '3:05'],
    [59.5, '0:59'],
    [3600, '60:00'],
    [null, ''],
  ])('length of %s s', (duration, text) => {
    expect(lengthCell(songWith({ duration })).text).toBe(text);
  });
});
