// Files and folders dropped from the desktop: the audio files in them, folders walked to the
// bottom, each with its path from the dropped folder down.

import { isAudioName, type FileEntry } from './audioFiles';

/** What a drop hands over of a file or folder (the web's FileSystemEntry family). */
type DroppedEntry = FileSystemEntry;

function fileOf(entry: FileSystemFileEntry): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

function batchOf(reader: FileSystemDirectoryReader): Promise<FileSystemEntry[]> {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

const isFileEntry = (entry: DroppedEntry): entry is FileSystemFileEntry => entry.isFile;
const isFolderEntry = (entry: DroppedEntry): entry is FileSystemDirectoryEntry => entry.isDirectory;

async function collect(entry: DroppedEntry, path: string, into: FileEntry[]): Promise<void> {
  try {
    if (isFileEntry(entry)) {
      if (isAudioName(entry.name)) into.push({ file: await fileOf(entry), path });
    } else if (isFolderEntry(entry)) {
      const reader = entry.createReader();
      // A folder is read in batches until one comes back empty.
      for (let batch = await batchOf(reader); batch.length > 0; batch = await batchOf(reader)) {
        for (const child of batch) await collect(child, `${path}/${child.name}`, into);
      }
    }
  } catch {
    // Unreadable items are left out.
  }
}

/** The audio files of a drop, in the order found. */
export async function filesFromDataTransfer(transfer: DataTransfer): Promise<FileEntry[]> {
  // The drop's items are readable only while its event runs: taken at once, walked afterwards.
  const dropped: Array<DroppedEntry | File> = [];
  for (const item of Array.from(transfer.items ?? [])) {
    if (item.kind !== 'file') continue;
    const entry = item.webkitGetAsEntry?.() ?? item.getAsFile();
    if (entry) dropped.push(entry);
  }
  if (dropped.length === 0) dropped.push(...Array.from(transfer.files ?? []));

  const entries: FileEntry[] = [];
  for (const item of dropped) {
    if (item instanceof Blob) {
      if (isAudioName(item.name)) entries.push({ file: item, path: item.name });
    } else {
      await collect(item, item.name, entries);
    }
  }
  return entries;
}
