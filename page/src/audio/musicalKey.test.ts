import { describe, expect, it } from 'vitest';

import { keyInfo, keysMatch } from './musicalKey';

describe('keyInfo', () => {
  it.each([
    [{ pc: 0, mode: 'major' } as const, 0, { pc: 0, minor: false, num: 8, name: 'C', camelot: '8B' }],
    [{ pc: 9, mode: 'minor' } as const, 0, { pc: 9, minor: true, num: 8, name: 'Am', camelot: '8A' }],
    [{ pc: 6, mode: 'minor' } as const, 0, { pc: 6, minor: true, num: 11, name: 'F#m', camelot: '11A' }],
    [{ pc: 11, mode: 'major' } as const, 1, { pc: 0, minor: false, num: 8, name: 'C', camelot: '8B' }],
    [{ pc: 0, mode: 'minor' } as const, -1, { pc: 11, minor: true, num: 10, name: 'Bm', camelot: '10A' }],
    [{ pc: 3, mode: 'major' } as const, 12.4, { pc: 3, minor: false, num: 5, name: 'Eb', camelot: '5B' }],
  ])('shows %o shifted by %d semitones', (key, semis, shown) => {
    expect(keyInfo(key, semis)).toEqual(shown);
  });

  it('shows nothing without a key', () => {
    expect(keyInfo(null)).toBeNull();
    expect(keyInfo(undefined, 3)).toBeNull();
  });
});

describe('keysMatch', () => {
  // Pitch classes by Camelot code, so the table reads like the wheel.
  const key = (code: string) => {
    const num = Number(code.slice(0, -1));
    const minor = code.endsWith('A');
    const info = [...Array(12).keys()]
      .map((pc) => keyInfo({ pc, mode: minor ? 'minor' : 'major' })!)
      .find((k) => k.num === num)!;
    return info;
  };

  it.each([
    ['8A', '8A', true],
    ['8A', '7A', true],
    ['8A', '9A', true],
    ['8A', '8B', true],
    ['8A', '10A', false],
    ['8A', '9B', false],
    ['8A', '7B', false],
    ['12B', '1B', true],
    ['1A', '12A', true],
    ['12A', '12B', true],
    ['12A', '1B', false],
  ])('%s with %s: %s', (a, b, match) => {
    expect(keysMatch(key(a), key(b))).toBe(match);
    expect(keysMatch(key(b), key(a))).toBe(match);
  });

  it('never matches a missing key', () => {
    expect(keysMatch(key('8A'), null)).toBe(false);
    expect(keysMatch(undefined, key('8A'))).toBe(false);
  });
});
