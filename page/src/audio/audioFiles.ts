// Audio files as the sources see them: a name, a size, a time and a way to read the bytes. Files
// the host lists (DesktopFile), files the user drops (the web's File) and files made from bytes
// all have this shape.

/** The audio file extensions the editor takes; the host's folder listing takes exactly the same. */
export const AUDIO_EXTENSIONS = [
  'mp3',
  'wav',
  'ogg',
  'oga',
  'flac',
  'm4a',
  'aac',
  'aif',
  'aiff',
  'opus',
  'webm',
] as const;

/** Names ending in one of them, in any letter case. */
export const AUDIO_EXT = new RegExp(`\\.(?:${AUDIO_EXTENSIONS.join('|')})$`, 'i');

export function isAudioName(name: string): boolean {
  return AUDIO_EXT.test(name);
}

export interface AudioFile {
  readonly name: string;
  /** Bytes. */
  readonly size: number;
  /** Milliseconds since 1970. */
  readonly lastModified: number;
  /** Full path, for files on disk (DesktopFile); dropped files have none. */
  readonly path?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** A file for the library, with its path inside the library folder or its bare name. */
export interface FileEntry {
  readonly file: AudioFile;
  readonly path: string;
}

/**
 * Whether two references name the same file: files on disk by their full path, others (which
 * carry no path) by name, size and time.
 */
export function sameFile(a: AudioFile, b: AudioFile): boolean {
  if (a.path !== undefined && b.path !== undefined) return a.path === b.path;
  return a.name === b.name && a.size === b.size && a.lastModified === b.lastModified;
}

/** A file of bytes held in memory; `path` is where it lies on disk, when it does. */
export function bytesFile(name: string, bytes: ArrayBuffer, lastModified = Date.now(), path?: string): AudioFile {
  const file = { name, size: bytes.byteLength, lastModified, arrayBuffer: () => Promise.resolve(bytes.slice(0)) };
  return path === undefined ? file : { ...file, path };
}
