// Track heights: whole pixels within the limits, the default stored as no height of its own.

import { MAX_TRACK_H, MIN_TRACK_H, TRACK_H } from '../model/geometry';
import type { Track } from '../model/project';

export function setTrackHeight(track: Track, height: number): void {
  const h = Math.min(MAX_TRACK_H, Math.max(MIN_TRACK_H, Math.round(height)));
  if (h === TRACK_H) delete track.height;
  else track.height = h;
}

/** Every track's height times `factor`. */
export function scaleTrackHeights(tracks: readonly Track[], factor: number): void {
  for (const t of tracks) setTrackHeight(t, (t.height ?? TRACK_H) * factor);
}
