import { beforeEach, describe, expect, it } from 'vitest';

import { clipAt, freshProject, select, song } from '../edit/testing/project';
import type { KeyRecord } from '../audio/musicalKey';
import { bpmCompatible, isMatch, matchButtonTitle, matchMessage, matchReference } from './libraryMatch';
import { setActiveLibId } from './libraryState';

/** Camelot codes of the keys the tables use. */
const KEYS: Record<string, KeyRecord> = {
  '8A': { pc: 9, mode: 'minor' }, // A minor
  '7A': { pc: 2, mode: 'minor' }, // D minor
  '9A': { pc: 4, mode: 'minor' }, // E minor
  '10A': { pc: 11, mode: 'minor' }, // B minor
  '8B': { pc: 0, mode: 'major' }, // C major
  '9B': { pc: 7, mode: 'major' }, // G major
  '12B': { pc: 4, mode: 'major' }, // E major
  '1B': { pc: 11, mode: 'major' }, // B major
  '3A': { pc: 10, mode: 'minor' }, // Bb minor
};

function keyOf(code: string | null): KeyRecord | null {
  if (code === null) return null;
  const key = KEYS[code];
  if (!key) throw new Error(`No key ${code} in the table`);
  return key;
}

beforeEach(() => {
  freshProject(2);
  setActiveLibId(null);
});

describe('bpmCompatible', () => {
  it.each([
    [128, 124, true], // 3 % slower
    [128, 64, true], // half time
    [128, 250, true], // half of it, 125, is within 6 %
    [128, 256, true],
    [128, 140, false], // 9 % faster
    [100, 94, true], // exactly 6 % below
    [100, 106, true], // exactly 6 % above, though 106 / 100 − 1 computes as 0.06000000000000005
    [100, 106.1, false],
    [100, 93.9, false],
    [100, null, false],
    [null, 100, false],
    [0, 100, false],
    [100, 0, false],
    [100, Number.NaN, false],
  ])('%s and %s: %s', (a, b, expected) => {
    expect(bpmCompatible(a, b)).toBe(expected);
  });
});

describe('isMatch', () => {
  const ref = (key: string | null, semis = 0, bpm = 128) => ({
    song: song('ref.wav', { bpm, key: keyOf(key) }),
    semis,
  });

  it.each([
    ['8A', '7A', true],
    ['8A', '8A', true],
    ['8A', '9A', true],
    ['8A', '8B', true], // relative major
    ['8A', '10A', false],
    ['8A', '9B', false],
    ['12B', '1B', true], // round the wheel
    ['8A', null, false],
  ])('a reference in %s and a song in %s: %s', (refKey, songKey, expected) => {
    const other = song('other.wav', { bpm: 126, key: keyOf(songKey) });
    expect(isMatch(ref(refKey), other)).toBe(expected);
  });

  it('moves the reference key by its clip pitch', () => {
    // A minor up a semitone is Bb minor, 3A: 8A no longer mixes, 3A does.
    const inA = song('a.wav', { bpm: 128, key: keyOf('8A') });
    const inBb = song('bb.wav', { bpm: 128, key: keyOf('3A') });
    expect(isMatch(ref('8A', 1), inA)).toBe(false);
    expect(isMatch(ref('8A', 1), inBb)).toBe(true);
  });

  it('needs both tempo and key, and always finds the reference itself', () => {
    const reference = ref(null);
    expect(isMatch(reference, reference.song)).toBe(true);
    // The same key and tempo as a song of unknown key: no match.
    expect(isMatch(reference, song('twin.wav', { bpm: 128, key: null }))).toBe(false);
    expect(isMatch(ref('8A'), song('slow.wav', { bpm: 140, key: keyOf('8A') }))).toBe(false);
    expect(isMatch(ref('8A'), song('unmeasured.wav', { bpm: null, key: keyOf('8A') }))).toBe(false);
  });
});

describe('the match reference', () => {
  it('is the first selected clip in clip order with its pitch, else the active song, else none', () => {
    expect(matchReference()).toBeNull();
    song('active.wav');
    setActiveLibId('active.wav');
    expect(matchReference()).toMatchObject({ song: { id: 'active.wav' }, semis: 0 });

    const later = clipAt(0, 16, {}, 'later.wav');
    const earlier = clipAt(1, 0, { pitch: -2 }, 'earlier.wav');
    select(earlier, later);
    // Clip order, not position: "later" was added first.
    expect(matchReference()).toMatchObject({ song: { id: 'later.wav' }, semis: 0 });
    select(earlier);
    expect(matchReference()).toMatchObject({ song: { id: 'earlier.wav' }, semis: -2 });
  });

  it('is named with its whole tempo and shifted key, or ? for a tempo not known', () => {
    const known = { song: song('Sets/Deep.mp3', { bpm: 123.6, key: keyOf('8A') }), semis: 1 };
    expect(matchMessage(known)).toBe('Songs that mix with "Deep" (124 BPM, 3A)');
    expect(matchButtonTitle(true, known)).toBe('Showing songs that mix with "Deep". Click to show all.');
    const unknown = { song: song('Raw.wav', { bpm: null, key: null }), semis: 0 };
    expect(matchMessage(unknown)).toBe('Songs that mix with "Raw" (? BPM)');
    expect(matchButtonTitle(true, null)).toBe('Select a clip or library song first');
  });
});
