// Placing, splitting, pitching or removing clips changes which time-stretched copies their files
// need: each such edit asks once per file involved.

import { requestStretch } from '../audio/stretchQueue';
import type { Clip } from '../model/project';
import { sourceOf } from '../model/sourceTiming';

/** Brings the stretched copies of every file that `clips` play in line with the arrangement. */
export function requestStretches(clips: readonly Clip[]): void {
  for (const id of new Set(clips.map((c) => c.sourceId))) {
    const src = sourceOf(id);
    if (src) requestStretch(src);
  }
}
