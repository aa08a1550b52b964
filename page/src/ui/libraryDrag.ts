// A library row dragged onto the timeline carries its song's id in a data type of the page's own,
// so drop targets can tell it from files dragged in from the desktop.

import { editor } from '../model/editor';
import type { Source } from '../model/source';

/** The drag data type of a library song; its value is the song's id. */
export const LIBRARY_SONG_TYPE = 'application/x-wavelorn-song';

let dragged: Source | null = null;

/** Starts dragging a library song: the drag carries its id, as a copy. */
export function startSongDrag(transfer: DataTransfer, src: Source): void {
  transfer.setData(LIBRARY_SONG_TYPE, src.id);
  transfer.effectAllowed = 'copy';
  dragged = src;
}

export function endSongDrag(): void {
  dragged = null;
}

/**
 * The library song being dragged. Drag data can be read only on the drop, so a target that
 * shows where the song would land (the length of its drop ghost) asks here while it is held over.
 */
export function draggedSong(): Source | null {
  return dragged;
}

/** The library song a drop brings, or null for any other drop. */
export function droppedSong(transfer: DataTransfer | null): Source | null {
  const id = transfer?.getData(LIBRARY_SONG_TYPE);
  return (id && editor.sources.get(id)) || null;
}
