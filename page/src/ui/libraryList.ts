// Which library songs the list shows and in what order: the search, the match filter and the
// sort applied to the library order, or the text shown in place of rows.

import { isMatch, type MatchRef } from './libraryMatch';
import { sortSongs, type LibSort } from './librarySort';
import type { Source } from '../model/source';

export interface ListQuery {
  /** Plain text, never a pattern. */
  readonly search: string;
  readonly matchesOn: boolean;
  readonly matchRef: MatchRef | null;
  readonly sort: LibSort;
}

export interface ShownList {
  readonly songs: Source[];
  /** Shown in place of rows when there are none. */
  readonly message: string | null;
}

export const EMPTY_LIBRARY = 'Open a folder of music, or drag audio files here.';
export const NO_MATCHES = 'No matches.';
export const NO_REFERENCE = 'Select a clip or a library song to find matches for.';

/** The ids holding the search text, trimmed, in any letter case; an empty search keeps all. */
export function searchIds(ids: readonly string[], search: string): string[] {
  const text = search.trim().toLowerCase();
  return text ? ids.filter((id) => id.toLowerCase().includes(text)) : [...ids];
}

export function buildList(
  libOrder: readonly string[],
  query: ListQuery,
  sourceOf: (id: string) => Source | undefined,
): ShownList {
  if (libOrder.length === 0) return { songs: [], message: EMPTY_LIBRARY };
  let songs = searchIds(libOrder, query.search).flatMap((id) => sourceOf(id) ?? []);
  const ref = query.matchesOn ? query.matchRef : null;
  if (ref) songs = songs.filter((src) => isMatch(ref, src));
  songs = sortSongs(songs, query.sort);
  if (songs.length > 0) return { songs, message: null };
  return { songs, message: query.matchesOn && !ref ? NO_REFERENCE : NO_MATCHES };
}
