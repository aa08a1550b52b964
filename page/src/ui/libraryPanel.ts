// The library panel, the left of the bottom panel: the header (open folder, reopen, add files,
// the folder label, the match filter, the search field), the column headings that sort, and the
// list of songs. The list is rebuilt from the library order whenever its contents, search,
// filter or order change; single rows follow their songs as analysis fills them in.

import { updateEditTools } from './commandButtons';
import { button, el } from './dom';
import { buildList } from './libraryList';
import { matchMessage, matchReference, type MatchRef } from './libraryMatch';
import { pausePreview, previewChanged } from './libraryPreview';
import { mountRows, refreshLibRows, refreshRow, showRows } from './libraryRows';
import { activeLibChanged, activeLibrarySong } from './libraryState';
import { providePanelHooks } from './panelHooks';
import { LIBRARY_ORDER, nextSort, sortFollowsAnalysis, type LibSort, type LibSortKey } from './librarySort';
import { filesFromDataTransfer } from '../audio/dataTransfer';
import { addFilesToLibrary, library } from '../audio/library';
import { playbackStarting } from '../audio/playback';
import { editor } from '../model/editor';
import { onAfterEdit } from '../model/lifecycle';
import { toast } from '../model/messages';
import type { Source } from '../model/source';

/** The header's rows of command buttons: adding songs, and the match filter. */
export const LIBRARY_ADD_ROW = 'libAdd';
export const LIBRARY_FILTER_ROW = 'libFilter';

/** The sort, filter and search last while the program runs. */
export let libSort: LibSort = LIBRARY_ORDER;
export let libMatchesOn = false;
/** Fixed when the filter goes on: later selections do not change it. */
export let libMatchRef: MatchRef | null = null;
export let libSearch = '';

const HEADINGS: ReadonlyArray<{ key: LibSortKey; label: string; className: string }> = [
  { key: 'name', label: 'Name', className: 'lib-name' },
  { key: 'folder', label: 'Folder', className: 'lib-folder' },
  { key: 'key', label: 'Key', className: 'lib-key' },
  { key: 'bpm', label: 'BPM', className: 'lib-bpm' },
  { key: 'dur', label: 'Length', className: 'lib-length' },
];

interface PanelParts {
  readonly label: HTMLElement;
  readonly headings: ReadonlyMap<LibSortKey, HTMLElement>;
}

let parts: PanelParts | null = null;
let rebuildFrame = 0;

function showHeader(): void {
  if (!parts) return;
  parts.label.textContent = library.label || 'No folder open';
  // The match button is lit and its tooltip follows the filter.
  updateEditTools();
  for (const { key, label } of HEADINGS) {
    const arrow = libSort.key === key ? (libSort.dir === 1 ? ' ▲' : ' ▼') : '';
    parts.headings.get(key)!.textContent = label + arrow;
  }
}

function rebuild(keepScroll: boolean): void {
  cancelAnimationFrame(rebuildFrame);
  rebuildFrame = 0;
  const query = { search: libSearch, matchesOn: libMatchesOn, matchRef: libMatchRef, sort: libSort };
  const { songs, message } = buildList(library.libOrder, query, (id) => editor.sources.get(id));
  showHeader();
  showRows(songs, message, { keepScroll });
}

/** Rebuilds the list from the library order, scrolled to its top. */
export function renderLibrary(): void {
  rebuild(false);
}

/**
 * A song changed (analysis, a tempo set by hand): its row follows. When the order or the filter
 * depends on what changed, the list is rebuilt too, once per display frame however many songs
 * changed, and stays where it was scrolled.
 */
export function updateLibRow(src: Source): void {
  refreshRow(src);
  if (libMatchesOn || sortFollowsAnalysis(libSort)) rebuildSoon();
}

function rebuildSoon(): void {
  if (rebuildFrame === 0) rebuildFrame = requestAnimationFrame(() => rebuild(true));
}

function sortBy(key: LibSortKey): void {
  libSort = nextSort(libSort, key);
  renderLibrary();
}

/** "≈ Show matches": the filter goes on with the reference of this moment, or off again. */
export function toggleMatches(): void {
  if (libMatchesOn) {
    libMatchesOn = false;
    libMatchRef = null;
    renderLibrary();
    return;
  }
  const ref = matchReference();
  if (!ref) {
    toast('Select a clip or a library song first, then click Show matches.');
    return;
  }
  libMatchesOn = true;
  libMatchRef = ref;
  renderLibrary();
  toast(matchMessage(ref));
}

/**
 * The header: a row of command buttons (open a folder, reopen, add files; ui/libraryCommands.ts),
 * the folder label, and the match filter's button row and the search field on the right.
 */
function buildHeader(): { header: HTMLElement; label: HTMLElement } {
  const buttonRow = (id: string) => {
    const row = el('span', { className: 'lib-buttons' });
    row.id = id;
    row.dataset.buttonRow = '';
    return row;
  };
  const adding = buttonRow(LIBRARY_ADD_ROW);
  const filter = buttonRow(LIBRARY_FILTER_ROW);
  const label = el('span', { className: 'lib-label' });
  const search = el('input', { className: 'lib-search' });
  search.type = 'search';
  search.placeholder = 'Search tracks…';
  search.addEventListener('input', () => {
    libSearch = search.value;
    renderLibrary();
  });
  const header = el(
    'div',
    { className: 'lib-header' },
    adding,
    label,
    el('span', { className: 'spacer' }),
    filter,
    search,
  );
  return { header, label };
}

function buildHeadings(): { row: HTMLElement; headings: Map<LibSortKey, HTMLElement> } {
  const row = el('div', { className: 'lib-headings lib-columns' }, el('span', { className: 'lib-play' }));
  const headings = new Map<LibSortKey, HTMLElement>();
  for (const { key, className } of HEADINGS) {
    const heading = button('', '', () => sortBy(key), `lib-heading ${className}`);
    headings.set(key, heading);
    row.append(heading);
  }
  return { row, headings };
}

const holdsFiles = (event: DragEvent) => !!event.dataTransfer?.types.includes('Files');

/** Files dropped on the list from the desktop join the library; the list is tinted while they are held over it. */
function acceptFileDrops(table: HTMLElement): void {
  const tint = (on: boolean) => table.classList.toggle('drop-target', on);
  const over = (event: DragEvent) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    event.dataTransfer!.dropEffect = 'copy';
    tint(true);
  };
  table.addEventListener('dragenter', over);
  table.addEventListener('dragover', over);
  table.addEventListener('dragleave', (event) => {
    if (!(event.relatedTarget instanceof Node && table.contains(event.relatedTarget))) tint(false);
  });
  table.addEventListener('drop', (event) => {
    tint(false);
    if (!holdsFiles(event)) return;
    event.preventDefault();
    void filesFromDataTransfer(event.dataTransfer!).then((entries) => {
      if (entries.length > 0) addFilesToLibrary(entries);
    });
  });
}

/** Builds the panel into its region and follows the editor from then on. */
export function setUpLibraryPanel(root: HTMLElement): void {
  const { header, label } = buildHeader();
  const { row: headingRow, headings } = buildHeadings();
  const rows = el('div', { className: 'lib-rows' });
  const message = el('p', { className: 'lib-message' });
  const list = el('div', { className: 'lib-list' }, rows, message);
  const table = el('div', { className: 'lib-table' }, headingRow, list);
  root.replaceChildren(header, table);
  parts = { label, headings };

  mountRows(list, rows, message);
  acceptFileDrops(table);
  onAfterEdit('libraryRows', (news) => {
    refreshLibRows();
    if (news.sources && (libMatchesOn || sortFollowsAnalysis(libSort))) rebuildSoon();
  });
  activeLibChanged.listen(refreshLibRows);
  previewChanged.listen(refreshRow);
  // The song and the arrangement are not heard over each other.
  playbackStarting.listen(pausePreview);
  providePanelHooks({ activeLibrarySong });
  renderLibrary();
}
