// Songs dragged onto the lanes: library rows (the library tells which song one carries) and
// files or folders from the desktop. While held over the lanes a ghost shows
// where the song would go; a drop places it. Drops anywhere else are refused, so a file let go
// beside the lanes never opens in the window in place of the editor.

import '../audio/sourceRecord';
import { filesFromDataTransfer } from '../audio/dataTransfer';
import { addFilesToLibrary } from '../audio/library';
import { rowAt, xToBeat } from '../model/geometry';
import { snap } from '../model/grid';
import { state } from '../model/project';
import { srcSpanBeats } from '../model/sourceTiming';
import { placeSongsDown } from './importAt';
import { draggedSong, droppedSong } from './libraryDrag';
import { redraw, view, type DropGhost } from './view';

/** A ghost of a song of unknown length is this many beats long. */
const UNKNOWN_SPAN = 8;

/** Where a drop at lane position (x, y) would go; `alt` leaves the beat off the grid. */
export function ghostAt(x: number, y: number, alt: boolean): DropGhost {
  const row = Math.min(state.tracks.length, Math.max(0, rowAt(y)));
  const beat = Math.max(0, snap(xToBeat(x), alt));
  const src = draggedSong();
  const beats = src?.duration ? srcSpanBeats(src, beat, src.duration) : UNKNOWN_SPAN;
  return { beat, row, beats };
}

/** Places the dropped songs at the ghost: a library row's song, or the files, one under the other. */
async function placeDrop(transfer: DataTransfer, ghost: DropGhost): Promise<void> {
  const song = droppedSong(transfer);
  const songs = song ? [song] : addFilesToLibrary(await filesFromDataTransfer(transfer));
  await placeSongsDown(songs, ghost.beat, ghost.row);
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
  return () => controller.abort();
}
