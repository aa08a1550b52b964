// The library's list of rows. A library may hold tens of thousands of songs, so rows exist only
// for the songs in view (and a few beyond, so scrolling shows no gap): each row is placed by its
// index in the shown list, and scrolling draws the rows that come into view.

import { groupItems } from './commands';
import { el } from './dom';
import { endSongDrag, startSongDrag } from './libraryDrag';
import { isPreviewing, togglePreview } from './libraryPreview';
import { activeLibId, setActiveLibId } from './libraryState';
import { bpmCell, keyCell, lengthCell, type Cell } from './libraryCells';
import { showMenu, type MenuEntry } from './menu';
import { joinParts } from './menuEntries';
import { isUsed } from '../audio/sources';
import { addSongAtPlayhead } from '../edit/placeClip';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import type { Source } from '../model/source';

/** Every row has this height, so a row's place follows from its index. */
export const ROW_HEIGHT = 24;
/** Rows drawn beyond each edge of the view. */
const OVERSCAN = 8;

/** Song id → its drawn row. */
export const libRows = new Map<string, HTMLElement>();

let scroller: HTMLElement | null = null;
let spacer: HTMLElement | null = null;
let messageEl: HTMLElement | null = null;
let shown: readonly Source[] = [];

/** The songs the list shows, in its order. */
export function shownSongs(): readonly Source[] {
  return shown;
}

/** The folder part of a path inside the library folder; empty at its top level. */
export function folderPart(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

function setCell(el: HTMLElement, cell: Cell): void {
  el.textContent = cell.text;
  if (cell.title) el.title = cell.title;
  else el.removeAttribute('title');
  el.classList.toggle('pending', !!cell.pending);
}

/** Brings a row up to date with its song: names, cells, use, highlight and preview button. */
export function fillLibRow(src: Source, row: HTMLElement): void {
  const [play, name, folder, key, bpm, length] = row.children as unknown as HTMLElement[];
  const previewing = isPreviewing(src);
  play!.textContent = previewing ? '❚❚' : '▶';
  play!.classList.toggle('lit', previewing);
  // Names from disk are text, never markup.
  name!.textContent = stripExt(src.name);
  name!.title = src.path;
  folder!.textContent = folderPart(src.path);
  setCell(key!, keyCell(src));
  setCell(bpm!, bpmCell(src));
  setCell(length!, lengthCell(src));
  row.classList.toggle('used', isUsed(src));
  row.classList.toggle('active', src.id === activeLibId);
}

function makeRow(src: Source, index: number): HTMLElement {
  const row = el('div', { className: 'lib-row lib-columns' });
  row.dataset.id = src.id;
  row.dataset.index = String(index);
  row.style.top = `${index * ROW_HEIGHT}px`;
  row.draggable = true;
  const play = el('button', { className: 'lib-play', title: 'Preview' });
  const cells = ['lib-name', 'lib-folder', 'lib-key', 'lib-bpm', 'lib-length'].map((className) =>
    el('span', { className }),
  );
  row.append(play, ...cells);
  fillLibRow(src, row);
  return row;
}

/** Draws the rows in view and removes those scrolled away. */
function drawRowsInView(): void {
  if (!scroller || !spacer) return;
  const first = Math.max(0, Math.floor(scroller.scrollTop / ROW_HEIGHT) - OVERSCAN);
  const end = Math.min(shown.length, Math.ceil((scroller.scrollTop + scroller.clientHeight) / ROW_HEIGHT) + OVERSCAN);
  for (const [id, row] of libRows) {
    const index = Number(row.dataset.index);
    if (index < first || index >= end) {
      row.remove();
      libRows.delete(id);
    }
  }
  const added: HTMLElement[] = [];
  for (let i = first; i < end; i++) {
    const src = shown[i]!;
    if (libRows.has(src.id)) continue;
    const row = makeRow(src, i);
    libRows.set(src.id, row);
    added.push(row);
  }
  spacer.append(...added);
}

/** Shows these songs, or the message in place of rows when there are none. */
export function showRows(
  songs: readonly Source[],
  message: string | null,
  { keepScroll }: { keepScroll: boolean },
): void {
  if (!scroller || !spacer || !messageEl) return;
  shown = songs;
  for (const row of libRows.values()) row.remove();
  libRows.clear();
  spacer.style.height = `${songs.length * ROW_HEIGHT}px`;
  messageEl.textContent = message ?? '';
  messageEl.hidden = message === null;
  if (!keepScroll) scroller.scrollTop = 0;
  drawRowsInView();
}

/** Refreshes every drawn row (after edits, selection changes, a new active song). */
export function refreshLibRows(): void {
  for (const [id, row] of libRows) {
    const src = editor.sources.get(id);
    if (src) fillLibRow(src, row);
  }
}

/** Refreshes the song's row when it is drawn. */
export function refreshRow(src: Source): void {
  const row = libRows.get(src.id);
  if (row) fillLibRow(src, row);
}

/** The row under an event's target and its song. */
function rowAt(target: EventTarget | null): { row: HTMLElement; src: Source } | null {
  const row = target instanceof Element ? target.closest<HTMLElement>('.lib-row') : null;
  const src = row?.dataset.id === undefined ? undefined : editor.sources.get(row.dataset.id);
  return row && src ? { row, src } : null;
}

/** A row's right-click menu: place, preview, and the song's file on disk (as a clip's File ▸). */
function rowMenu(song: Source): MenuEntry[] {
  return joinParts([groupItems('library.row', { song }), groupItems('source.file', { song })]);
}

const onPreviewButton = (target: EventTarget | null) => target instanceof Element && !!target.closest('.lib-play');

/** Makes `list` the scrolling list of rows, with `spacer` inside it holding them. */
export function mountRows(list: HTMLElement, rowsHolder: HTMLElement, message: HTMLElement): void {
  scroller = list;
  spacer = rowsHolder;
  messageEl = message;
  list.addEventListener('scroll', drawRowsInView);
  new ResizeObserver(drawRowsInView).observe(list);

  list.addEventListener('click', (event) => {
    const hit = rowAt(event.target);
    if (!hit) return;
    if (onPreviewButton(event.target)) void togglePreview(hit.src);
    else setActiveLibId(hit.src.id);
  });
  list.addEventListener('dblclick', (event) => {
    const hit = rowAt(event.target);
    if (hit && !onPreviewButton(event.target)) void addSongAtPlayhead(hit.src);
  });
  list.addEventListener('contextmenu', (event) => {
    const hit = rowAt(event.target);
    if (!hit) return;
    event.preventDefault();
    setActiveLibId(hit.src.id);
    showMenu(event.clientX, event.clientY, rowMenu(hit.src));
  });
  list.addEventListener('dragstart', (event) => {
    const hit = rowAt(event.target);
    if (hit && event.dataTransfer) startSongDrag(event.dataTransfer, hit.src);
  });
  list.addEventListener('dragend', endSongDrag);
}
