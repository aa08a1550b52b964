// Copy, cut, paste and delete of clips. The clipboard lives as long as the program: opening
// another project keeps it, so clips can be pasted from one project into the next.

import { addCopies, copyClip } from './clipCopies';
import { edit } from './editPath';
import { dropLoneGroups } from './groups';
import { takeCopiedAttrs } from './pasteAttributes';
import { requestStretches } from './stretchRequests';
import { addTrack } from './tracks';
import { Announcer } from '../model/announcer';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { trackIndex } from '../model/geometry';
import { toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats } from '../model/units';

export interface ClipboardEntry {
  /** The clip as it was copied. */
  readonly clip: Readonly<Clip>;
  /** Beats after the start of the earliest copied clip. */
  readonly rel: Beats;
  /** Track rows below the topmost copied clip's track. */
  readonly row: number;
}

export let clipboard: readonly ClipboardEntry[] | null = null;

/** Announced when something is copied: Paste becomes available. */
export const clipboardChanged = new Announcer();

/** Copies the selected clips with their places relative to each other; false when none is selected. */
export function copySelection(): boolean {
  const clips = selectedClips();
  if (clips.length === 0) return false;
  const base = Math.min(...clips.map((c) => c.startBeat));
  const baseRow = Math.min(...clips.map((c) => trackIndex(c.trackId)));
  clipboard = clips.map((c) =>
    Object.freeze({ clip: Object.freeze({ ...c }), rel: c.startBeat - base, row: trackIndex(c.trackId) - baseRow }),
  );
  // The earliest clip; the first in the list among those starting together.
  takeCopiedAttrs(clips.reduce((first, c) => (c.startBeat < first.startBeat ? c : first)));
  toast(`Copied ${clips.length} clip${clips.length === 1 ? '' : 's'}`);
  clipboardChanged.announce();
  return true;
}

export function cutSelection(): void {
  if (copySelection()) deleteSelection();
}

export function deleteSelection(): void {
  const clips = selectedClips();
  if (clips.length === 0) return;
  edit({ clips: true, selection: true }, () => {
    const removed = new Set(clips);
    state.clips = state.clips.filter((c) => !removed.has(c));
    editor.selection.clear();
    dropLoneGroups();
    requestStretches(clips);
  });
}

/**
 * Pastes the clipboard at the playhead, its top row on the focused track (the first track when
 * none is focused), adding tracks at the bottom for rows past the last. The pasted clips become
 * the selection and the playhead moves to their end, so pasting again continues right after.
 */
export function paste(): void {
  const entries = clipboard;
  if (!entries) {
    toast('Nothing copied yet');
    return;
  }
  edit({ tracks: true, clips: true, selection: true, view: true }, () => {
    const baseRow = Math.max(0, trackIndex(editor.focusTrackId));
    const at = editor.playhead;
    const copies = entries.map((entry) => {
      const row = baseRow + entry.row;
      while (state.tracks.length <= row) addTrack();
      return copyClip(entry.clip, { trackId: state.tracks[row]!.id, startBeat: at + entry.rel });
    });
    addCopies(copies);
    editor.selection.clear();
    for (const c of copies) editor.selection.add(c.id);
    editor.playhead = copies.reduce((end, c) => Math.max(end, clipEnd(c)), at);
    requestStretches(copies);
  });
}
