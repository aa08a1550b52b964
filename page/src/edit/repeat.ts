// Duplicating and repeating the selection: copies laid back to back after it.

import { addCopies, copyClip } from './clipCopies';
import { edit } from './editPath';
import { requestStretches } from './stretchRequests';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import type { Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats } from '../model/units';

/** How far a copy of the whole selection moves to start where the selection ends. */
function span(clips: readonly Clip[]): Beats {
  let start = Infinity;
  let end = -Infinity;
  for (const c of clips) {
    start = Math.min(start, c.startBeat);
    end = Math.max(end, clipEnd(c));
  }
  return end - start;
}

function copiesAfter(clips: readonly Clip[], shift: Beats): Clip[] {
  return addCopies(clips.map((c) => copyClip(c, { startBeat: c.startBeat + shift })));
}

/** One copy of the selection right after it; the copies become the selection. */
export function duplicateSelection(): void {
  const clips = selectedClips();
  if (clips.length === 0) {
    toast('Select a clip to duplicate');
    return;
  }
  edit({ clips: true, selection: true }, () => {
    const copies = copiesAfter(clips, span(clips));
    editor.selection.clear();
    for (const c of copies) editor.selection.add(c.id);
    requestStretches(copies);
  });
}

/** The selection played `times` times in a row: `times` − 1 copies after it. The originals stay selected. */
export function repeatSelection(times: number): void {
  const clips = selectedClips();
  if (clips.length === 0) {
    toast('Select a clip to repeat');
    return;
  }
  if (!Number.isInteger(times) || times < 2) return;
  const step = span(clips);
  edit({ clips: true }, () => {
    // Each pass its own groups: copies of a group in one pass move together, not with the others.
    for (let k = 1; k < times; k++) copiesAfter(clips, k * step);
    requestStretches(clips);
  });
  toast(`Repeated ${times} times — Ctrl+Z to undo`);
}
