import { describe, expect, it } from 'vitest';

import { filesFromDataTransfer } from './dataTransfer';

// Stand-ins for what a drop hands over: the web's file system entries, with folders read in
// batches as browsers do.
const audio = (name: string) => new File([new Uint8Array(3)], name);

function fileEntry(name: string, readable = true): FileSystemFileEntry {
  return {
    isFile: true,
    isDirectory: false,
    name,
    file: (ok: (file: File) => void, fail?: (error: Error) => void) =>
      readable ? ok(audio(name)) : fail?.(new Error(`${name} is not readable`)),
  } as unknown as FileSystemFileEntry;
}

function folderEntry(name: string, batches: FileSystemEntry[][], failAt = -1): FileSystemDirectoryEntry {
  return {
    isFile: false,
    isDirectory: true,
    name,
    createReader: () => {
      let next = 0;
      return {
        readEntries: (ok: (entries: FileSystemEntry[]) => void, fail?: (error: Error) => void) => {
          if (next === failAt) return fail?.(new Error('not readable'));
          ok(batches[next++] ?? []);
        },
      };
    },
  } as unknown as FileSystemDirectoryEntry;
}

function drop(items: Array<FileSystemEntry | File>): DataTransfer {
  return {
    items: items.map((item) => ({
      kind: 'file',
      webkitGetAsEntry: () => (item instanceof File ? null : item),
      getAsFile: () => (item instanceof File ? item : null),
    })),
    files: [],
  } as unknown as DataTransfer;
}

describe('filesFromDataTransfer', () => {
  it('takes dropped audio files by name and walks dropped folders to the bottom', async () => {
    const album = folderEntry('Album', [
      [
        fileEntry('01 Intro.MP3'),
        fileEntry('cover.jpg'),
        folderEntry('Disc 2', [[fileEntry('b.flac')], [fileEntry('c.opus')]]),
      ],
      [fileEntry('02 Song.wav')],
    ]);
    const entries = await filesFromDataTransfer(
      drop([fileEntry('Loop.aif'), album, fileEntry('notes.txt'), audio('Plain.m4a')]),
    );
    expect(entries.map((entry) => entry.path)).toEqual([
      'Loop.aif',
      'Album/01 Intro.MP3',
      'Album/Disc 2/b.flac',
      'Album/Disc 2/c.opus',
      'Album/02 Song.wav',
      'Plain.m4a',
    ]);
    expect(
      entries.every((entry) => entry.file instanceof File && entry.file.name === entry.path.split('/').at(-1)),
    ).toBe(true);
  });

  it('leaves out what cannot be read, keeping the rest', async () => {
    const shaky = folderEntry('Shaky', [[fileEntry('a.wav')], [fileEntry('lost.wav')]], 1);
    const entries = await filesFromDataTransfer(drop([fileEntry('locked.wav', false), shaky, fileEntry('ok.ogg')]));
    expect(entries.map((entry) => entry.path)).toEqual(['Shaky/a.wav', 'ok.ogg']);
  });

  it('reads the plain file list when the drop has no items', async () => {
    const transfer = { files: [audio('a.webm'), audio('b.doc')] } as unknown as DataTransfer;
    expect((await filesFromDataTransfer(transfer)).map((entry) => entry.path)).toEqual(['a.webm']);
  });
});
