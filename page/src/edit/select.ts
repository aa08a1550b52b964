// Selecting clips and tracks. Selecting is no change to the project: it takes no undo step.

import { afterEdit } from '../model/lifecycle';
import { editor } from '../model/editor';
import { state, type Track } from '../model/project';
import { trackIndex } from '../model/geometry';

/** Every clip joins the selection. */
export function selectAll(): void {
  for (const c of state.clips) editor.selection.add(c.id);
  afterEdit({ selection: true });
}

/**
 * A click on a track's header: `t` becomes the only selected track. With `add` (Shift+click) `t`
 * leaves the track selection when others stay selected, else joins it (the focused track first,
 * when no track was selected); then every clip of the selected tracks is selected, so they can be
 * dragged together. `t` becomes the focused track either way.
 */
export function selectTrack(t: Track, add = false): void {
  const tracks = editor.trackSel;
  if (!add) {
    tracks.clear();
    tracks.add(t.id);
  } else if (tracks.has(t.id) && tracks.size > 1) {
    tracks.delete(t.id);
    for (const c of state.clips) if (c.trackId === t.id) editor.selection.delete(c.id);
  } else {
    if (tracks.size === 0 && trackIndex(editor.focusTrackId) >= 0) tracks.add(editor.focusTrackId!);
    tracks.add(t.id);
  }
  if (add) for (const c of state.clips) if (tracks.has(c.trackId)) editor.selection.add(c.id);
  editor.focusTrackId = t.id;
  afterEdit({ selection: true });
}

/**
 * A press on one of `t`'s header controls: `t` becomes the focused track. Nothing is announced,
 * since rebuilding the headers now would take the pressed control away; the caller shows it.
 */
export function focusTrack(t: Track): void {
  editor.focusTrackId = t.id;
}

/** A right-click on `t`'s header: `t` becomes the only selected track unless it is selected. */
export function selectForMenu(t: Track): void {
  if (editor.trackSel.has(t.id)) {
    editor.focusTrackId = t.id;
    afterEdit({ selection: true });
  } else selectTrack(t);
}
