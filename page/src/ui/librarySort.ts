// The library's sort orders: by name, folder, key, tempo or length, up or down, or the library's
// own order. Clicking a heading cycles its column through ascending, descending and unsorted.

import { keyInfo } from '../audio/musicalKey';
import { stripExt } from '../model/formats';
import type { Source } from '../model/source';

export type LibSortKey = 'name' | 'folder' | 'key' | 'bpm' | 'dur';

export interface LibSort {
  /** Null: library order. */
  readonly key: LibSortKey | null;
  /** 1 ascending, −1 descending. */
  readonly dir: 1 | -1;
}

export const LIBRARY_ORDER: LibSort = Object.freeze({ key: null, dir: 1 });

/** The value a song sorts by; null when it is not known yet (it sorts last either way). */
export function libSortValue(src: Source, key: LibSortKey): string | number | null {
  switch (key) {
    case 'name':
      return stripExt(src.name).toLowerCase();
    case 'folder':
      return src.path.toLowerCase();
    case 'key': {
      // 1A, 1B, 2A, … 12B.
      const info = keyInfo(src.key);
      return info ? info.num * 2 + (info.minor ? 0 : 1) : null;
    }
    case 'bpm':
      return typeof src.bpm === 'number' && Number.isFinite(src.bpm) && src.bpm > 0 ? src.bpm : null;
    case 'dur':
      return typeof src.duration === 'number' && Number.isFinite(src.duration) ? src.duration : null;
  }
}

/** A click on a heading: a new column sorts ascending, then descending, then not at all. */
export function nextSort(sort: LibSort, clicked: LibSortKey): LibSort {
  if (sort.key !== clicked) return { key: clicked, dir: 1 };
  return sort.dir === 1 ? { key: clicked, dir: -1 } : LIBRARY_ORDER;
}

/** Whether the order depends on what analysis fills in (tempo, key, length). */
export function sortFollowsAnalysis(sort: LibSort): boolean {
  return sort.key === 'key' || sort.key === 'bpm' || sort.key === 'dur';
}

/** The songs in the sort's order; songs of equal value keep their order in `songs`. */
export function sortSongs(songs: readonly Source[], sort: LibSort): Source[] {
  const { key, dir } = sort;
  if (key === null) return [...songs];
  const keyed = songs.map((src, index) => ({ src, index, value: libSortValue(src, key) }));
  keyed.sort((a, b) => {
    if (a.value === null || b.value === null) {
      if (a.value !== b.value) return a.value === null ? 1 : -1;
    } else if (a.value !== b.value) {
      return a.value < b.value ? -dir : dir;
    }
    return a.index - b.index;
  });
  return keyed.map((k) => k.src);
}
