// Music folders on the desktop: picked with the host's folder dialog, listed by the host, and
// remembered by name, so the library and saved projects find their songs again.

import { library, loadFileList, type FolderRecord } from './library';
import type { FileEntry } from './audioFiles';
import { sourceHooks } from './sourceHooks';
import { basename, desktop, DesktopFile } from '../../desktop';
import { isRecord } from '../bridge/answers';
import { readJsonSetting, readSetting, writeSetting } from '../model/settingsStore';
import { setStatus, toast } from '../model/messages';

const FOLDERS_KEY = 'kalvoren:folders';
const LAST_FOLDER_KEY = 'kalvoren:lastFolder';

function hostOrFail(): NonNullable<typeof desktop> {
  if (!desktop) throw new Error('Music folders can only be opened in the desktop program');
  return desktop;
}

function folderRecord(path: string): FolderRecord {
  return { desktop: true, name: basename(path), path };
}

/** Every folder ever opened: its name → its full path. */
export function desktopFolders(): Map<string, string> {
  const stored = readJsonSetting(FOLDERS_KEY);
  const folders = new Map<string, string>();
  if (!isRecord(stored)) return folders;
  for (const [name, path] of Object.entries(stored)) if (typeof path === 'string') folders.set(name, path);
  return folders;
}

export function rememberFolder(dir: FolderRecord): void {
  const folders = desktopFolders();
  folders.set(dir.name, dir.path);
  // A store that refuses simply does not remember.
  writeSetting(FOLDERS_KEY, JSON.stringify(Object.fromEntries(folders)));
  writeSetting(LAST_FOLDER_KEY, dir.path);
}

/** "lastLibrary" → the folder last opened as the library; "dir:{name}" → the folder of that name. */
export function rememberedFolder(key: string): FolderRecord | null {
  let path: string | null | undefined = null;
  if (key === 'lastLibrary') path = readSetting(LAST_FOLDER_KEY);
  else if (key.startsWith('dir:')) path = desktopFolders().get(key.slice('dir:'.length));
  return path ? folderRecord(path) : null;
}

/** The folder the user picks, or null when cancelled. */
export async function chooseFolder(): Promise<FolderRecord | null> {
  const path = await hostOrFail().pickFolder();
  return path === null ? null : folderRecord(path);
}

/** The folder's audio files, each with its path inside the folder. */
export async function folderEntries(dir: FolderRecord): Promise<FileEntry[]> {
  const listed = await hostOrFail().scanFolder(dir.path);
  return listed.map((entry) => ({ file: DesktopFile.fromEntry(entry), path: entry.rel }));
}

/** Makes the folder the library. A folder that cannot be listed leaves the library as it was. */
export async function scanFolderIntoLibrary(dir: FolderRecord): Promise<FileEntry[]> {
  setStatus('scan', 'Scanning folder…');
  let entries: FileEntry[];
  try {
    entries = await folderEntries(dir);
  } catch (error) {
    setStatus('scan', '');
    folderFailed(error);
    return [];
  }
  setStatus('scan', '');
  library.folder = dir;
  void loadFileList(entries, dir.name);
  sourceHooks.updateReopenButton?.();
  return entries;
}

function folderFailed(error: unknown): void {
  toast(`Could not open the folder: ${error instanceof Error ? error.message : String(error)}`);
}

/** The "📁 Open folder" button. A picker that fails (no host, say) is told, never left unhandled. */
export async function openFolder(): Promise<void> {
  let dir: FolderRecord | null;
  try {
    dir = await chooseFolder();
  } catch (error) {
    folderFailed(error);
    return;
  }
  if (!dir) return;
  rememberFolder(dir);
  await scanFolderIntoLibrary(dir);
}

/** The last library folder, offered again while the library shows another one; else null. */
export function reopenableFolder(): FolderRecord | null {
  const last = rememberedFolder('lastLibrary');
  return last && library.folder?.name !== last.name ? last : null;
}
