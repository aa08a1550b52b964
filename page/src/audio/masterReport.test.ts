import { describe, expect, it } from 'vitest';

import { masterReport, measureReport, type MasterResult } from './masterReport';

const mastered = (limGr: number): MasterResult => ({
  before: -20.04,
  after: -14.02,
  tp: -1.26,
  gain: 6.1,
  limGr,
  compGr: 0,
  style: 'clean',
});

describe('masterReport', () => {
  it.each([
    ['no mastering', null, ''],
    ['a silent mix', { before: -Infinity, after: -Infinity, silent: true } as const, ' — nothing to master (silent)'],
    ['light limiting', mastered(0.49), ' — mastered from -20.0 to -14.0 LUFS, peak -1.3 dBTP'],
    [
      'limiting from half a dB',
      mastered(0.5),
      ' — mastered from -20.0 to -14.0 LUFS, peak -1.3 dBTP, limiter up to 0.5 dB',
    ],
    [
      'heavy limiting',
      mastered(8.04),
      " — mastered from -20.0 to -14.0 LUFS, peak -1.3 dBTP, limiter up to 8.0 dB (that's a lot — a quieter target will sound cleaner)",
    ],
  ])('reports %s', (_, result, text) => {
    expect(masterReport(result)).toBe(text);
  });
});

describe('measureReport', () => {
  it.each([
    ['a silent mix', -Infinity, -Infinity, 'stream', 'The mix is silent.'],
    ['a mix without a target', -18.26, -3.04, 'off', 'Mix now: -18.3 LUFS, peak -3.0 dBTP'],
    ['a clipping mix', -8.5, 0.4, 'off', 'Mix now: -8.5 LUFS, peak 0.4 dBTP (clipping)'],
    ['a quiet mix', -20, -6, 'stream', 'Mix now: -20.0 LUFS, peak -6.0 dBTP · mastering will make it 6.0 dB louder'],
    ['a loud mix', -7.5, -0.2, 'club', 'Mix now: -7.5 LUFS, peak -0.2 dBTP · mastering will make it 1.5 dB quieter'],
    [
      'a mix at the target',
      -13.86,
      -1,
      'stream',
      'Mix now: -13.9 LUFS, peak -1.0 dBTP · mastering will make it about the same loudness',
    ],
  ])('tells %s', (_, lufs, tp, target, text) => {
    expect(measureReport({ lufs, tp }, target)).toBe(text);
  });
});
