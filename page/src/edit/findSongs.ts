// Finding the songs of a project being opened. A project file holds no audio: each song is
// looked for among the files the editor knows, at the paths it was saved with, in the program's
// stem store, in the remembered library folder of its name, and finally in folders the user
// points to. Each saved song is matched to a different file, so that two songs of one name
// ("Intro.mp3" from two folders) never end up on one file or on each other's.

import { basename, desktop, DesktopFile, join } from '../../desktop';
import { bytesFile } from '../audio/audioFiles';
import { library, type FolderRecord } from '../audio/library';
import { chooseFolder, folderEntries, rememberFolder, scanFolderIntoLibrary } from '../audio/libraryFolders';
import { missingSourceRecord } from '../audio/sourceRecord';
import { makeSource } from '../audio/sources';
import { editor } from '../model/editor';
import { setStatus, toast } from '../model/messages';
import { diskPathOf, type SavedSource } from '../model/projectData';
import type { Source } from '../model/source';
import { projectDialogs } from './projectDialogs';

/** The saved songs of a project being opened: those found so far, by saved id, and the rest. */
export class SongSearch {
  /** Saved id → the source found for it. */
  readonly found = new Map<string, Source>();

  constructor(readonly entries: readonly SavedSource[]) {}

  missing(): SavedSource[] {
    return this.entries.filter((entry) => !this.found.has(entry.id));
  }

  /** A source found for one saved song is not taken for another. */
  isTaken(src: Source): boolean {
    for (const taken of this.found.values()) if (taken === src) return true;
    return false;
  }
}

function addToLibrary(src: Source): void {
  if (!library.libOrder.includes(src.id)) library.libOrder.push(src.id);
}

/** The saved places that a found file keeps, so the next save can find it there again. */
function keepSavedPlaces(src: Source, entry: SavedSource): Source {
  if (entry.serverPath !== null) src.serverPath = entry.serverPath;
  if (entry.absPath !== null) src.absPath = entry.absPath;
  return src;
}

/**
 * A file the editor already knows with the saved name (and size, when saved): the one under the
 * saved id first, then the one at the saved path, then any other.
 */
export function findLoadedSource(entry: SavedSource, search: SongSearch): Source | null {
  const fits = (src: Source | undefined): src is Source =>
    !!src &&
    !src.missing &&
    !!src.file &&
    src.name === entry.name &&
    (entry.size === null || src.size === entry.size) &&
    !search.isTaken(src);
  const byId = editor.sources.get(entry.id);
  if (fits(byId)) return byId;
  const known = [...editor.sources.values()].filter(fits);
  return known.find((src) => entry.absPath !== null && diskPathOf(src) === entry.absPath) ?? known[0] ?? null;
}

/**
 * The song at a saved path: its copy in the project folder, else where it was on disk. The saved
 * path is passed over when it now holds a file of another size (a different song of the same
 * name); the copy in the project folder is the project's own and is taken whatever its size.
 */
export async function openSavedPath(entry: SavedSource, projDir: string | null): Promise<Source | null> {
  if (!desktop) return null;
  const places: Array<{ path: string; copy: boolean }> = [];
  if (projDir !== null && entry.projPath !== null) places.push({ path: join(projDir, entry.projPath), copy: true });
  if (entry.absPath !== null) places.push({ path: entry.absPath, copy: false });
  for (const { path, copy } of places) {
    const info = await desktop.fileInfo(path).catch(() => null);
    if (!info || (!copy && entry.size !== null && info.size !== entry.size)) continue;
    const file = new DesktopFile(path, basename(path), info.size, info.modified);
    const src = copy ? makeSource(file, file.name, basename(projDir!)) : makeSource(file, entry.path, entry.folder);
    addToLibrary(src);
    return keepSavedPlaces(src, entry);
  }
  return null;
}

/** A file made of bytes in memory, read as often as it is decoded (decoding consumes its buffer). */
/** A stem or other file the program made, handed back by the host from its stem store. */
export async function fetchStem(entry: SavedSource): Promise<Source | null> {
  if (!desktop || entry.serverPath === null) return null;
  const bytes = await desktop.stems.byPath(entry.serverPath);
  if (!bytes) return null;
  const src = makeSource(bytesFile(entry.name, bytes, entry.lastModified ?? Date.now()), entry.path, entry.folder);
  addToLibrary(src);
  return keepSavedPlaces(src, entry);
}

/**
 * Looks for the missing songs in a folder: by their path inside it (when they came from a folder
 * of this name), else by name and size, else by name. A file matches one song only. When the
 * library is empty, the folder becomes the library.
 */
export async function findInFolder(dir: FolderRecord, search: SongSearch): Promise<void> {
  let entries;
  try {
    entries = await folderEntries(dir);
  } catch {
    return;
  }
  const taken = new Set([...search.found.values()].map((src) => src.file?.path));
  for (const song of search.missing()) {
    const free = entries.filter((entry) => !taken.has(entry.file.path));
    const path = song.path.toLowerCase();
    const named = free.filter((entry) => entry.file.name === song.name);
    const match =
      (song.folder === dir.name ? free.find((entry) => entry.path.toLowerCase() === path) : undefined) ??
      named.find((entry) => song.size === null || entry.file.size === song.size) ??
      named[0];
    if (!match) continue;
    taken.add(match.file.path);
    search.found.set(song.id, makeSource(match.file, match.path, dir.name));
  }
  if (library.libOrder.length === 0 && entries.length > 0) await scanFolderIntoLibrary(dir);
}

/** The songs still missing, with the dialog that lets the user point to folders holding them. */
export async function locateMissing(search: SongSearch): Promise<void> {
  await projectDialogs().locateMissing({
    missing: () => search.missing().map(({ name, folder }) => ({ name, folder })),
    searchFolder: async () => {
      let dir: FolderRecord | null;
      try {
        dir = await chooseFolder();
      } catch (error) {
        toast(error instanceof Error ? error.message : String(error));
        return;
      }
      if (!dir) return;
      rememberFolder(dir);
      setStatus('scan', `Searching “${dir.name}”…`);
      try {
        await findInFolder(dir, search);
      } finally {
        setStatus('scan', '');
      }
    },
  });
}

/**
 * An id for a placeholder: the saved one, unless a file of this editor or another song of the
 * project (`taken`) holds it; then the next free one of the numbered ids that the file itself
 * would get, so that the file, when it turns up, finds its own placeholder. A placeholder never
 * takes the place of a known file.
 */
function placeholderId(entry: SavedSource, taken: ReadonlySet<string>): string {
  const free = (id: string) => {
    const known = editor.sources.get(id);
    return !taken.has(id) && (!known || known.missing === true);
  };
  if (free(entry.id)) return entry.id;
  const base = entry.folder === null ? entry.path : `${entry.folder}/${entry.path}`;
  for (let n = 1; ; n++) {
    const id = n === 1 ? base : `${base} (${n})`;
    if (free(id)) return id;
  }
}

/**
 * The stand-in of a song that was not found, registered in the source table under the saved id
 * where it can. `taken` holds the ids that the project's other songs have.
 */
export function placeholderSource(entry: SavedSource, taken: ReadonlySet<string> = new Set()): Source {
  const src = missingSourceRecord(
    placeholderId(entry, taken),
    { name: entry.name, size: entry.size ?? 0, lastModified: entry.lastModified ?? 0 },
    entry.path,
    entry.folder,
  );
  if (entry.absPath !== null) src.absPath = entry.absPath;
  src.duration = entry.duration;
  editor.sources.set(src.id, src);
  return src;
}
