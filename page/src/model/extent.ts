// How far the arrangement reaches.

import { clipEnd } from './clipTiming';
import { state } from './project';
import type { Beats } from './units';

/** The largest clip end; 0 without clips. */
export function contentEnd(): Beats {
  let end = 0;
  for (const c of state.clips) end = Math.max(end, clipEnd(c));
  return end;
}

/**
 * The end of the last clip that is heard: a muted reference copy does not lengthen playback or
 * export. Falls back to `contentEnd` when nothing is heard.
 */
export function projectEnd(): Beats {
  const anySolo = state.tracks.some((t) => t.solo);
  const heard = new Set(state.tracks.filter((t) => !t.mute && (t.solo || !anySolo)).map((t) => t.id));
  let end = -Infinity;
  for (const c of state.clips) if (heard.has(c.trackId)) end = Math.max(end, clipEnd(c));
  return end === -Infinity ? contentEnd() : end;
}
