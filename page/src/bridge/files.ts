// The page's file and folder functions: every file it reads, writes, lists or opens goes
// through the host.

import { asBytes, asText, asTextOrNull, isRecord, wrongAnswer } from './answers';
import { headerValue, type Commands } from './transport';

/** One audio file found by `scanFolder`. */
export interface FolderEntry {
  /** Full path of the file. */
  readonly path: string;
  /** Path inside the listed folder, parts joined with "/" (Album/Disc 1/song.mp3). */
  readonly rel: string;
  readonly name: string;
  /** Bytes. */
  readonly size: number;
  /** Last change, whole milliseconds since 1970 (0 for anything earlier). */
  readonly modified: number;
}

export interface FileInfo {
  readonly size: number;
  readonly modified: number;
}

/** The bytes of a file to save. */
export type FileData = Blob | ArrayBuffer | ArrayBufferView<ArrayBuffer>;

/** The links the host can open, by name; it opens no other address. */
export type LinkName = 'donate';

export interface FileFunctions {
  /** A folder the user picks; null when cancelled. The title defaults to "Choose a music folder". */
  pickFolder(title?: string): Promise<string | null>;
  /** A path to save to, the name field filled with `suggested`; null when cancelled. Creates no file. */
  pickSavePath(suggested: string, filterName: string, extensions: readonly string[]): Promise<string | null>;
  /** A file the user picks among those with the extensions (no dots); null when cancelled. */
  pickOpenFile(filterName: string, extensions: readonly string[]): Promise<string | null>;
  /** Every audio file below the folder. */
  scanFolder(path: string): Promise<FolderEntry[]>;
  readFile(path: string): Promise<ArrayBuffer>;
  /** The file's text; it must be UTF-8. */
  readText(path: string): Promise<string>;
  /** Replaces the file whole (its folders are made); a failed save leaves the old file as it was. */
  saveFile(path: string, data: FileData): Promise<void>;
  /** Size and time of a file; null for folders and missing files. */
  fileInfo(path: string): Promise<FileInfo | null>;
  /** Shows the file in the desktop's file manager. */
  revealInFolder(path: string): Promise<void>;
  /** Copies the file into the folder and answers the name it has there. */
  copyInto(from: string, dir: string): Promise<string>;
  /** A text shipped beside the program: "LICENSE.txt", "THIRD-PARTY-NOTICES.txt" or the LAME build. */
  resourceText(name: string): Promise<string>;
  openLink(which: LinkName): Promise<void>;
}

function asEntries(value: unknown): FolderEntry[] {
  const isEntry = (entry: unknown) =>
    isRecord(entry) &&
    typeof entry.path === 'string' &&
    typeof entry.rel === 'string' &&
    typeof entry.name === 'string' &&
    typeof entry.size === 'number' &&
    typeof entry.modified === 'number';
  if (!Array.isArray(value) || !value.every(isEntry)) wrongAnswer('scan_folder', value, 'a folder listing');
  return value as FolderEntry[];
}

function asFileInfo(value: unknown): FileInfo | null {
  if (value === null) return null;
  if (!isRecord(value) || typeof value.size !== 'number' || typeof value.modified !== 'number') {
    wrongAnswer('file_info', value, 'file information');
  }
  return { size: value.size, modified: value.modified };
}

/** `save_file`: the bytes as the body, the path percent-encoded in a header. */
export async function saveFile(transport: Commands, path: string, data: FileData): Promise<void> {
  await transport.callRaw('save_file', data, { path: headerValue(path) });
}

export function fileFunctions(transport: Commands): FileFunctions {
  const call = (command: string, args?: Record<string, unknown>) => transport.call(command, args);
  return {
    pickFolder: async (title) =>
      asTextOrNull(await call('pick_folder', title === undefined ? {} : { title }), 'pick_folder'),
    pickSavePath: async (suggested, filterName, extensions) =>
      asTextOrNull(await call('pick_save_path', { suggested, filterName, extensions }), 'pick_save_path'),
    pickOpenFile: async (filterName, extensions) =>
      asTextOrNull(await call('pick_open_file', { filterName, extensions }), 'pick_open_file'),
    scanFolder: async (path) => asEntries(await call('scan_folder', { path })),
    readFile: async (path) => asBytes(await call('read_file', { path }), 'read_file'),
    readText: async (path) => asText(await call('read_text', { path }), 'read_text'),
    saveFile: (path, data) => saveFile(transport, path, data),
    fileInfo: async (path) => asFileInfo(await call('file_info', { path })),
    revealInFolder: async (path) => {
      await call('reveal_in_folder', { path });
    },
    copyInto: async (from, dir) => asText(await call('copy_into', { from, dir }), 'copy_into'),
    resourceText: async (name) => asText(await call('resource_text', { name }), 'resource_text'),
    openLink: async (which) => {
      await call('open_link', { which });
    },
  };
}
