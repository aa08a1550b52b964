import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { cacheKey } from './analysisCache';
import type { AudioFile } from './audioFiles';
import { ensureDecoded, ensureKey } from './decoding';
import { provideSourceHooks } from './sourceHooks';
import { makeSource } from './sources';
import { aiffFile, clickTrack, memoryFile } from './testing/audioBytes';
import { MemoryStorage } from './testing/memoryStorage';
import { resetEditor } from '../model/editor';
import type { Source } from '../model/source';

let store: MemoryStorage;
const cleanups: Array<() => void> = [];

beforeEach(() => {
  resetEditor();
  store = new MemoryStorage();
  vi.stubGlobal('localStorage', store);
});

afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  vi.unstubAllGlobals();
});

/** A mono AIFF of clicks; the low rate keeps minutes of audio small. */
function clicks(name: string, bpm: number, seconds: number, rate = 8000) {
  return memoryFile(aiffFile({ channels: [clickTrack(bpm, seconds, rate, 0.05)], rate }), name);
}

function source(file: AudioFile): Source {
  return makeSource(file, file.name);
}

describe('ensureDecoded', () => {
  it('decodes and measures a song once, with everything its callers rely on', async () => {
    const file = clicks('Song.aif', 120, 8, 11025);
    const src = source(file);
    const [a, b] = await Promise.all([ensureDecoded(src), ensureDecoded(src)]);
    expect(a).toBe(b);
    expect(file.reads).toBe(1);
    expect(src).toMatchObject({
      buffer: a,
      duration: 8,
      analyzed: true,
      error: false,
      loopKind: null,
      detectedBpm: 120,
      bpm: 120,
    });
    expect(src.firstBeat).toBeCloseTo(0.05, 1);
    expect(src.peaks).toHaveLength(1600);
    expect(src.key).not.toBeUndefined();
    expect(JSON.parse(store.getItem(cacheKey(src))!)).toMatchObject({
      bpm: 120,
      detectedBpm: 120,
      duration: 8,
      loopKind: null,
    });
    expect(await ensureDecoded(src)).toBe(a);
    expect(file.reads).toBe(1);
  });

  it('decodes a dropped song again without measuring it again', async () => {
    const file = clicks('Song.aif', 120, 6);
    const src = source(file);
    await ensureDecoded(src);
    Object.assign(src, { bpm: 99, detectedBpm: 99, buffer: null });
    const peaks = src.peaks;
    await ensureDecoded(src);
    expect(file.reads).toBe(2);
    expect(src).toMatchObject({ bpm: 99, detectedBpm: 99, peaks });
  });

  it('fails for a missing file with its name', async () => {
    const src = source(clicks('Gone.aif', 120, 1));
    src.file = null;
    await expect(ensureDecoded(src)).rejects.toThrow('Gone.aif is missing');
  });

  it('marks a file it cannot read, passes the failure on, and tries again next time', async () => {
    let reads = 0;
    const broken: AudioFile = {
      name: 'Broken.aif',
      size: 4,
      lastModified: 1,
      arrayBuffer: () => Promise.reject(new Error(`Could not read Broken.aif (${++reads})`)),
    };
    const refreshed: Source[] = [];
    cleanups.push(provideSourceHooks({ updateLibRow: (src) => refreshed.push(src) }));
    const src = source(broken);
    await expect(ensureDecoded(src)).rejects.toThrow('Could not read Broken.aif (1)');
    expect(src.error).toBe(true);
    expect(refreshed).toEqual([src]);
    await expect(ensureDecoded(src)).rejects.toThrow('(2)');
  });
});

describe('loop files on their first decode', () => {
  it('gives "Kick 128 BPM" of 2 s the tempo of its name from its first beat, unmeasured', async () => {
    const src = source(clicks('Kick 128 BPM.aif', 100, 2));
    await ensureDecoded(src);
    expect(src).toMatchObject({
      loopKind: 'loop (tempo from its name)',
      bpm: 128,
      detectedBpm: 128,
      firstBeat: 0,
      detectedFirstBeat: 0,
    });
  });

  it('measures a 4-minute "Song 128 BPM" like any other song', async () => {
    const src = source(clicks('Song 128 BPM.aif', 100, 240));
    await ensureDecoded(src);
    expect(src).toMatchObject({ loopKind: null, bpm: 100, detectedBpm: 100 });
  });

  it('keeps the tempo a long "… 128 BPM" song already had', async () => {
    const src = source(clicks('Song 128 BPM.aif', 100, 61));
    src.bpm = 127;
    await ensureDecoded(src);
    expect(src).toMatchObject({ loopKind: null, bpm: 127, detectedBpm: 100 });
  });

  it('leaves a tempo set by hand alone', async () => {
    const src = source(clicks('Kick 128 BPM.aif', 100, 2));
    Object.assign(src, { bpm: 64, detectedBpm: 128 });
    await ensureDecoded(src);
    expect(src).toMatchObject({ loopKind: null, bpm: 64, detectedBpm: 128 });
  });
});

describe('after the first measurement', () => {
  it('has the stems of the song share their timing, without waiting for it', async () => {
    const stemDir = (src: Source) => (src.name.endsWith('.aif') ? '/s/Song (4 stems)' : null);
    let shared: readonly Source[] = [];
    let ran!: () => void;
    const sharing = new Promise<void>((resolve) => (ran = resolve));
    cleanups.push(
      provideSourceHooks({
        stemDir,
        syncStemGroups: (list) => {
          shared = list;
          ran();
          // Never settles: the decode must not wait for it.
          return new Promise(() => {});
        },
      }),
    );
    const drums = source(clicks('drums.aif', 120, 5));
    const vocals = source(clicks('vocals.aif', 120, 5));
    source(memoryFile(new ArrayBuffer(1), 'other.wav'));
    await ensureDecoded(drums);
    await sharing;
    expect(shared).toEqual([drums, vocals]);
  });

  it('detects a missing key of a decoded song and keeps it', async () => {
    const src = source(clicks('Song.aif', 120, 5));
    await ensureDecoded(src);
    delete src.key;
    await ensureKey(src);
    expect(src.key).toEqual({ pc: expect.any(Number), mode: expect.stringMatching(/major|minor/) });
    expect(JSON.parse(store.getItem(cacheKey(src))!).key).toEqual(src.key);
  });
});
