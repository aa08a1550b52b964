import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { saveCache } from './analysisCache';
import type { AudioFile, FileEntry } from './audioFiles';
import { addFilesToLibrary, library, loadFileList } from './library';
import { provideSourceHooks } from './sourceHooks';
import { aiffFile, clickTrack, memoryFile, type MemoryFile } from './testing/audioBytes';
import { MemoryStorage } from './testing/memoryStorage';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { newProjectState, replaceState, state } from '../model/project';
import type { Source } from '../model/source';
import { showStatus } from '../ui/status';

const cleanups: Array<() => void> = [];
let statusLine: string[];

beforeEach(() => {
  resetEditor();
  replaceState(newProjectState());
  Object.assign(library, { libOrder: [], label: '', folder: null });
  vi.stubGlobal('localStorage', new MemoryStorage());
  // The status line's element, recording every text it shows.
  statusLine = [];
  const line = {
    title: '',
    set textContent(text: string) {
      statusLine.push(text);
    },
    get textContent() {
      return statusLine.at(-1) ?? '';
    },
  };
  vi.stubGlobal('document', { getElementById: (id: string) => (id === 'status' ? line : null) });
  cleanups.push(showMessagesOn({ toast: () => {}, status: showStatus }));
});

afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  vi.unstubAllGlobals();
});

function song(path: string, seconds = 5): FileEntry & { file: MemoryFile } {
  const name = path.split('/').at(-1)!;
  return { file: memoryFile(aiffFile({ channels: [clickTrack(120, seconds, 8000)], rate: 8000 }), name), path };
}

const sourceAt = (path: string, folder: string | null = 'Music') =>
  editor.sources.get(folder ? `${folder}/${path}` : path)!;

describe('loadFileList', () => {
  it('shows a folder sorted by path, numbers as numbers, case and accents ignored', async () => {
    const paths = ['Track 10.aif', 'track 2.aif', 'Zed.aif', 'Élan.aif', 'elbow.aif', 'alpha/b.aif'];
    let rendered = 0;
    cleanups.push(provideSourceHooks({ renderLibrary: () => rendered++ }));
    const analysed = loadFileList(
      paths.map((p) => song(p, 1)),
      'Music',
    );
    expect(library.libOrder).toEqual(
      ['alpha/b.aif', 'Élan.aif', 'elbow.aif', 'track 2.aif', 'Track 10.aif', 'Zed.aif'].map((p) => `Music/${p}`),
    );
    expect(library.label).toBe('📂 Music — 6 audio files');
    expect(rendered).toBe(1);
    await analysed;
    await loadFileList([song('a.aif', 1)]);
    expect(library.libOrder).toEqual(['a.aif']);
    expect(library.label).toBe('1 audio files');
  });

  it('has the stems share their timing before the analysis starts, also when that fails', async () => {
    const order: string[] = [];
    cleanups.push(
      provideSourceHooks({
        syncStemGroups: (list) => {
          order.push(`share ${list.length}`);
          return Promise.reject(new Error('no folder'));
        },
        updateLibRow: (src) => order.push(src.path),
      }),
    );
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await loadFileList([song('b.aif'), song('a.aif')], 'Music');
    expect(order).toEqual(['share 2', 'a.aif', 'b.aif']);
    expect(error).toHaveBeenCalledOnce();
  });
});

describe('analyzeLibrary', () => {
  it('measures the songs one by one, counting in the status line, and clears it', async () => {
    await loadFileList([song('a.aif'), song('b.aif'), song('c.aif')], 'Music');
    expect(statusLine).toEqual([
      'Detecting tempo and key 1/3…',
      'Detecting tempo and key 2/3…',
      'Detecting tempo and key 3/3…',
      '',
    ]);
    for (const path of ['a.aif', 'b.aif', 'c.aif']) expect(sourceAt(path)).toMatchObject({ analyzed: true, bpm: 120 });
  });

  it('gives back the samples of songs not in use, and goes on past a broken file', async () => {
    const unreadable: AudioFile = {
      name: 'bad.wav',
      size: 1,
      lastModified: 1,
      arrayBuffer: () => Promise.reject(new Error('gone')),
    };
    state.clips.push({
      id: 'c1',
      trackId: 't1',
      sourceId: 'Music/used.aif',
      startBeat: 0,
      offset: 0,
      length: 1,
      gain: 1,
    });
    cleanups.push(provideSourceHooks({ isPreviewed: (src) => src.path === 'heard.aif' }));
    await loadFileList(
      [song('free.aif'), song('used.aif'), song('heard.aif'), { file: unreadable, path: 'bad.wav' }],
      'Music',
    );

    expect(sourceAt('bad.wav')).toMatchObject({ error: true, analyzed: false });
    expect(sourceAt('free.aif')).toMatchObject({ analyzed: true, buffer: null });
    expect(sourceAt('used.aif').buffer).not.toBeNull();
    expect(sourceAt('heard.aif').buffer).not.toBeNull();
    for (const path of ['free.aif', 'used.aif', 'heard.aif']) expect(sourceAt(path).peaks).not.toBeNull();
  });

  it('reads nothing of songs whose analysis is in the cache', async () => {
    const first = song('a.aif');
    await loadFileList([first], 'Music');
    const again = song('a.aif');
    await loadFileList([again], 'Elsewhere');
    expect(sourceAt('a.aif', 'Elsewhere')).toMatchObject({ analyzed: true, bpm: 120 });
    expect(again.file.reads).toBe(0);
  });

  it('stops a pass at its next file once a newer one has started', async () => {
    const first = [song('a1.aif'), song('a2.aif'), song('a3.aif')];
    // The second folder opens as soon as the first song of the first one is done.
    let secondPass: Promise<void> | undefined;
    cleanups.push(
      provideSourceHooks({ updateLibRow: () => void (secondPass ??= loadFileList([song('b1.aif')], 'B')) }),
    );
    await loadFileList(first, 'A');
    await secondPass;
    expect(first.map((entry) => entry.file.reads)).toEqual([1, 0, 0]);
    expect(sourceAt('b1.aif', 'B').analyzed).toBe(true);
    expect(statusLine.filter((text) => text.endsWith('/3…'))).toEqual(['Detecting tempo and key 1/3…']);
    expect(statusLine.at(-1)).toBe('');
  });
});

describe('addFilesToLibrary', () => {
  it('appends new files once each and returns their sources in the order given', async () => {
    const kick = song('Kick.aif');
    const sources = addFilesToLibrary([kick, song('Snare.aif'), kick]);
    expect(sources.map((src: Source) => src.id)).toEqual(['Kick.aif', 'Snare.aif', 'Kick.aif']);
    expect(sources[0]).toBe(sources[2]);
    expect(library.libOrder).toEqual(['Kick.aif', 'Snare.aif']);
    expect(library.label).toBe('2 audio files');

    library.folder = { desktop: true, name: 'Music', path: '/m/Music' };
    library.label = '📂 Music — 2 audio files';
    addFilesToLibrary([song('Hat.aif')]);
    expect(library.libOrder).toHaveLength(3);
    expect(library.label).toBe('📂 Music — 2 audio files');
    // Three songs decoded and measured on this thread: a busy machine may need seconds.
    await vi.waitFor(() => expect(statusLine.at(-1)).toBe(''), { timeout: 20_000 });
  });
});

it('keeps the analysis of a song in the cache for the next run', async () => {
  const entry = song('a.aif');
  await loadFileList([entry], 'Music');
  const src = sourceAt('a.aif');
  src.bpm = 121;
  saveCache(src);
  resetEditor();
  await loadFileList([song('a.aif')], 'Music');
  expect(sourceAt('a.aif')).toMatchObject({ analyzed: true, bpm: 121, detectedBpm: 120 });
});
