import { describe, expect, it } from 'vitest';

import '../audio/sourceRecord';
import type { KeyRecord } from '../audio/musicalKey';
import type { Source } from '../model/source';
import { buildList, EMPTY_LIBRARY, NO_MATCHES, NO_REFERENCE, type ListQuery } from './libraryList';
import { LIBRARY_ORDER, nextSort, sortSongs, type LibSort } from './librarySort';

/** A library song; its id is the folder and path. */
function track(id: string, fields: Partial<Source> = {}): Source {
  const path = id.slice(id.indexOf('/') + 1);
  return {
    id,
    path,
    name: path.slice(path.lastIndexOf('/') + 1),
    bpm: null,
    duration: null,
    analyzed: true,
    error: false,
    ...fields,
  } as Source;
}

const minor = (pc: number): KeyRecord => ({ pc, mode: 'minor' });
const major = (pc: number): KeyRecord => ({ pc, mode: 'major' });

const ids = (songs: readonly Source[]) => songs.map((s) => s.id);

describe('sorting', () => {
  const library = [
    track('L/a.wav', { bpm: 120, duration: 200 }),
    track('L/b.wav', { bpm: null, duration: null }),
    track('L/c.wav', { bpm: 128, duration: 90 }),
    track('L/d.wav', { bpm: 120, duration: 200 }),
    track('L/e.wav', { bpm: 90 }),
    track('L/f.wav', { bpm: null }),
  ];

  it.each<[string, LibSort, string[]]>([
    ['tempo up', { key: 'bpm', dir: 1 }, ['e', 'a', 'd', 'c', 'b', 'f']],
    // Unknown tempos still last, and equal tempos keep the library order.
    ['tempo down', { key: 'bpm', dir: -1 }, ['c', 'a', 'd', 'e', 'b', 'f']],
    ['length up', { key: 'dur', dir: 1 }, ['c', 'a', 'd', 'b', 'e', 'f']],
    ['length down', { key: 'dur', dir: -1 }, ['a', 'd', 'c', 'b', 'e', 'f']],
    ['library order', LIBRARY_ORDER, ['a', 'b', 'c', 'd', 'e', 'f']],
  ])('%s', (_, sort, expected) => {
    expect(sortSongs(library, sort).map((s) => s.name[0])).toEqual(expected);
  });

  it('orders keys round the wheel, minor before major: 1A, 1B, 2A … 12B', () => {
    // Pitch classes of 1A, 1B, 2A, 2B … 12A, 12B on the wheel.
    const wheel = [
      [8, 11],
      [3, 6],
      [10, 1],
      [5, 8],
      [0, 3],
      [7, 10],
      [2, 5],
      [9, 0],
      [4, 7],
      [11, 2],
      [6, 9],
      [1, 4],
    ];
    const expected = wheel.flatMap(([a, b], i) => [
      track(`K/${i + 1}A`, { key: minor(a!) }),
      track(`K/${i + 1}B`, { key: major(b!) }),
    ]);
    const shuffled = [...expected].reverse();
    shuffled.splice(7, 0, track('K/none', { key: null }), track('K/pending'));
    const sorted = ids(sortSongs(shuffled, { key: 'key', dir: 1 }));
    expect(sorted).toEqual([...ids(expected), 'K/none', 'K/pending']);
    expect(ids(sortSongs(shuffled, { key: 'key', dir: -1 }))).toEqual([
      ...ids(expected).reverse(),
      'K/none',
      'K/pending',
    ]);
  });

  it('sorts names without extension and paths in any letter case', () => {
    const songs = [track('L/b/Zed.wav'), track('L/a/beta.mp3'), track('L/Alpha.flac'), track('L/b/alpha.wav')];
    expect(ids(sortSongs(songs, { key: 'name', dir: 1 }))).toEqual([
      'L/Alpha.flac',
      'L/b/alpha.wav',
      'L/a/beta.mp3',
      'L/b/Zed.wav',
    ]);
    expect(ids(sortSongs(songs, { key: 'folder', dir: 1 }))).toEqual([
      'L/a/beta.mp3',
      'L/Alpha.flac',
      'L/b/alpha.wav',
      'L/b/Zed.wav',
    ]);
  });

  it('cycles a heading through ascending, descending and library order; another heading starts ascending', () => {
    const clicks: LibSort[] = [];
    let sort = LIBRARY_ORDER;
    for (let i = 0; i < 3; i++) clicks.push((sort = nextSort(sort, 'bpm')));
    expect(clicks).toEqual([{ key: 'bpm', dir: 1 }, { key: 'bpm', dir: -1 }, LIBRARY_ORDER]);
    expect(nextSort({ key: 'bpm', dir: -1 }, 'name')).toEqual({ key: 'name', dir: 1 });
  });
});

describe('building the list', () => {
  const songs = [
    track('Drums/kick.wav', { bpm: 128, key: minor(9) }),
    track('Music/Loops/drums/hat.wav', { bpm: 128, key: minor(2) }),
    track('Music/Sets/Deep.mp3', { bpm: 124, key: minor(4) }),
    track('Music/Intro.mp3 (2)', { bpm: 64, key: major(0) }),
    track('Music/odd[1].*+?.wav', { bpm: 140, key: minor(9) }),
  ];
  const sourceOf = (id: string) => songs.find((s) => s.id === id);
  const order = ids(songs);
  const query = (fields: Partial<ListQuery>): ListQuery => ({
    search: '',
    matchesOn: false,
    matchRef: null,
    sort: LIBRARY_ORDER,
    ...fields,
  });

  it.each([
    ['DRUMS', ['Drums/kick.wav', 'Music/Loops/drums/hat.wav']], // the folder's name and a path
    ['  deep ', ['Music/Sets/Deep.mp3']],
    // Plain text: none of these is a pattern.
    ['.*', ['Music/odd[1].*+?.wav']],
    ['[1]', ['Music/odd[1].*+?.wav']],
    ['(2)', ['Music/Intro.mp3 (2)']],
    ['+?', ['Music/odd[1].*+?.wav']],
    ['', order],
  ])('searching %j', (search, expected) => {
    expect(ids(buildList(order, query({ search }), sourceOf).songs)).toEqual(expected);
  });

  it('keeps the songs that mix with the reference, sorted, and says why a list is empty', () => {
    const ref = { song: songs[0]!, semis: 0 };
    const matching = buildList(
      order,
      query({ matchesOn: true, matchRef: ref, sort: { key: 'bpm', dir: 1 } }),
      sourceOf,
    );
    expect(ids(matching.songs)).toEqual([
      'Music/Intro.mp3 (2)',
      'Music/Sets/Deep.mp3',
      'Drums/kick.wav',
      'Music/Loops/drums/hat.wav',
    ]);

    expect(buildList([], query({}), sourceOf)).toEqual({ songs: [], message: EMPTY_LIBRARY });
    expect(buildList(order, query({ search: 'nothing like it' }), sourceOf).message).toBe(NO_MATCHES);
    expect(buildList(order, query({ matchesOn: true, matchRef: ref, search: 'odd' }), sourceOf).message).toBe(
      NO_MATCHES,
    );
    expect(buildList(order, query({ matchesOn: true, search: 'nothing' }), sourceOf).message).toBe(NO_REFERENCE);
  });
});
