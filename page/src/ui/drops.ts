// Songs dragged onto the lanes: library rows (which carry their song's id in a data type of the
// page's own) and files or folders from the desktop. While held over the lanes a ghost shows
// where the song would go; a drop places it. Drops anywhere else are refused, so a file let go
// beside the lanes never opens in the window in place of the editor.

import '../audio/sourceRecord';
import { filesFromDataTransfer } from '../audio/dataTransfer';
import { addFilesToLibrary } from '../audio/library';
import { addSourceClip } from '../edit/placeClip';
import { editor } from '../model/editor';
import { rowAt, trackIndex, xToBeat } from '../model/geometry';
import { snap } from '../model/grid';
import { state } from '../model/project';
import type { Source } from '../model/source';
import { srcSpanBeats } from '../model/sourceTiming';
import { redraw, view, type DropGhost } from './view';

/** The data type under which a dragged library row carries its song's id. */
export const SONG_ID_TYPE = 'application/x-wavelorn-song';
/** A ghost of a song of unknown length is this many beats long. */
const UNKNOWN_SPAN = 8;

/** The library song being dragged: its id cannot be read until the drop. */
let draggedSong: Source | null = null;

/** A library row starts being dragged: it carries `src` (a copy, never a move). */
export function startSongDrag(e: DragEvent, src: Source): void {
  draggedSong = src;
  e.dataTransfer?.setData(SONG_ID_TYPE, src.id);
  if (e.dataTransfer) e.dataTransfer.effectAllowed = 'copy';
}

export function endSongDrag(): void {
  draggedSong = null;
}

/** Where a drop at lane position (x, y) would go; `alt` leaves the beat off the grid. */
export function ghostAt(x: number, y: number, alt: boolean): DropGhost {
  const row = Math.min(state.tracks.length, Math.max(0, rowAt(y)));
  const beat = Math.max(0, snap(xToBeat(x), alt));
  const src = draggedSong;
  const beats = src?.duration ? srcSpanBeats(src, beat, src.duration) : UNKNOWN_SPAN;
  return { beat, row, beats };
}

/** Places the dropped songs at the ghost: each next file on the row below the track the last one went to. */
async function placeDrop(transfer: DataTransfer, ghost: DropGhost): Promise<void> {
  const id = transfer.getData(SONG_ID_TYPE);
  if (id) {
    const src = editor.sources.get(id);
    if (src) await addSourceClip(src, ghost.beat, ghost.row);
    return;
  }
  const sources = addFilesToLibrary(await filesFromDataTransfer(transfer));
  let row = ghost.row;
  for (const src of sources) {
    const clip = await addSourceClip(src, ghost.beat, row);
    if (clip) row = trackIndex(clip.trackId) + 1;
  }
}

/** Wires drops onto the lanes, and refuses them elsewhere; returns the unwiring. */
export function installDrops(laneWrap: HTMLElement): () => void {
  const controller = new AbortController();
  const { signal } = controller;
  const place = (e: DragEvent) => {
    const r = laneWrap.getBoundingClientRect();
    return ghostAt(e.clientX - r.left, e.clientY - r.top, e.altKey);
  };
  laneWrap.addEventListener(
    'dragover',
    (e) => {
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      view.dropGhost = place(e);
      redraw();
    },
    { signal },
  );
  laneWrap.addEventListener(
    'dragleave',
    (e) => {
      if (e.relatedTarget instanceof Node && laneWrap.contains(e.relatedTarget)) return;
      view.dropGhost = null;
      redraw();
    },
    { signal },
  );
  laneWrap.addEventListener(
    'drop',
    (e) => {
      e.preventDefault();
      const ghost = place(e);
      view.dropGhost = null;
      redraw();
      if (e.dataTransfer) void placeDrop(e.dataTransfer, ghost);
    },
    { signal },
  );
  // Everywhere else a drop does nothing, unless a part of the page takes it first (the library).
  for (const type of ['dragover', 'drop'] as const) {
    document.addEventListener(
      type,
      (e) => {
        if (e.defaultPrevented) return;
        e.preventDefault();
        if (e.dataTransfer) e.dataTransfer.dropEffect = 'none';
      },
      { signal },
    );
  }
  document.addEventListener('dragend', endSongDrag, { signal });
  return () => controller.abort();
}
