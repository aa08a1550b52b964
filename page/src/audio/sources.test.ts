import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { cacheKey, saveCache } from './analysisCache';
import { provideSourceHooks } from './sourceHooks';
import { newSourceRecord } from './sourceRecord';
import { isUsed, makeSource } from './sources';
import { aiffFile, clickTrack, memoryFile } from './testing/audioBytes';
import { MemoryStorage } from './testing/memoryStorage';
import { editor, resetEditor } from '../model/editor';
import { newProjectState, replaceState, state } from '../model/project';

let store: MemoryStorage;

beforeEach(() => {
  resetEditor();
  replaceState(newProjectState());
  store = new MemoryStorage();
  vi.stubGlobal('localStorage', store);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const bytes = (n: number) => new ArrayBuffer(n);

describe('makeSource', () => {
  it('builds a record that is not analysed yet, keyed by folder and path', () => {
    const src = makeSource(memoryFile(bytes(10), 'a.wav', { path: '/m/Music/Sub/a.wav' }), 'Sub/a.wav', 'Music');
    expect(src).toMatchObject({
      id: 'Music/Sub/a.wav',
      path: 'Sub/a.wav',
      folder: 'Music',
      name: 'a.wav',
      size: 10,
      duration: null,
      bpm: null,
      detectedBpm: null,
      firstBeat: 0,
      detectedFirstBeat: null,
      markA: null,
      beatmatch: true,
      buffer: null,
      peaks: null,
      analyzed: false,
      error: false,
      url: null,
    });
    expect(src.stretches.size + src.stretchPending.size).toBe(0);
    expect('key' in src || 'loopKind' in src || 'beatMap' in src).toBe(false);
    expect(editor.sources.get('Music/Sub/a.wav')).toBe(src);
    expect(makeSource(memoryFile(bytes(10), 'a.wav'), 'a.wav').id).toBe('a.wav');
  });

  it('returns the known record for the same file from the same folder and path, or dropped twice', () => {
    const first = makeSource(memoryFile(bytes(10), 'a.wav', { path: '/m/Music/a.wav' }), 'a.wav', 'Music');
    expect(makeSource(memoryFile(bytes(10), 'a.wav', { path: '/m/Music/a.wav' }), 'a.wav', 'Music')).toBe(first);
    const dropped = makeSource(memoryFile(bytes(5), 'b.mp3'), 'b.mp3');
    expect(makeSource(memoryFile(bytes(5), 'b.mp3'), 'b.mp3')).toBe(dropped);
    expect(editor.sources.size).toBe(2);
  });

  it('numbers a different file that comes with a name already taken, instead of sharing a record', () => {
    const intro = makeSource(memoryFile(bytes(10), 'Intro.mp3'), 'Intro.mp3');
    const other = makeSource(memoryFile(bytes(11), 'Intro.mp3'), 'Intro.mp3');
    const third = makeSource(memoryFile(bytes(10), 'Intro.mp3', { lastModified: 5 }), 'Intro.mp3');
    expect([intro.id, other.id, third.id]).toEqual(['Intro.mp3', 'Intro.mp3 (2)', 'Intro.mp3 (3)']);
    expect(other).toMatchObject({ path: 'Intro.mp3', size: 11 });
    expect(makeSource(memoryFile(bytes(11), 'Intro.mp3'), 'Intro.mp3')).toBe(other);

    // Files on disk are told apart by their full paths, and so are two folders of one name.
    const a = makeSource(memoryFile(bytes(3), 'x.wav', { path: '/a/Music/x.wav' }), 'x.wav', 'Music');
    const b = makeSource(memoryFile(bytes(3), 'x.wav', { path: '/b/Music/x.wav' }), 'x.wav', 'Music');
    expect([a.id, b.id]).toEqual(['Music/x.wav', 'Music/x.wav (2)']);
  });

  it('takes the analysis from the cache entry of the same path, size and time, in any folder', () => {
    const analysed = makeSource(memoryFile(bytes(10), 'a.wav'), 'Live/a.wav', 'Old');
    Object.assign(analysed, {
      bpm: 126,
      detectedBpm: 125.5,
      firstBeat: 0.25,
      duration: 200,
      key: { pc: 9, mode: 'minor' },
      loopKind: null,
    });
    saveCache(analysed);
    expect(cacheKey(analysed)).toBe('kalvoren:Live/a.wav|10|1700000000000');

    const again = makeSource(memoryFile(bytes(10), 'a.wav'), 'Live/a.wav', 'New');
    expect(again).toMatchObject({
      analyzed: true,
      bpm: 126,
      detectedBpm: 125.5,
      firstBeat: 0.25,
      duration: 200,
      key: { pc: 9, mode: 'minor' },
      loopKind: null,
      beatMap: null,
    });

    const changed = makeSource(memoryFile(bytes(12), 'a.wav'), 'Live/a.wav', 'Newer');
    expect(changed).toMatchObject({ analyzed: false, bpm: null });
  });

  it('leaves key and loop kind out of an entry while they are not known', () => {
    const src = makeSource(memoryFile(bytes(1), 'a.wav'), 'a.wav');
    saveCache(src);
    expect(JSON.parse(store.getItem(cacheKey(src))!)).toEqual({
      bpm: null,
      detectedBpm: null,
      firstBeat: 0,
      detectedFirstBeat: null,
      duration: null,
      beatmatch: true,
      beatMap: null,
    });
  });

  it.each([
    ['text that is not JSON', '{"bpm": 12'],
    ['a list', '[120]'],
    ['a tempo that is text', '{"bpm": "120"}'],
    ['a pitch class past B', '{"bpm": 120, "key": {"pc": 12, "mode": "minor"}}'],
    ['a beat map of text', '{"beatMap": ["x"]}'],
    ['a beat map standing still in time', '{"bpm": 120, "beatMap": [{"t": 1, "beat": 0}, {"t": 1, "beat": 4}]}'],
    ['a beat map running backwards in beats', '{"bpm": 120, "beatMap": [{"t": 1, "beat": 4}, {"t": 2, "beat": 0}]}'],
  ])('ignores a damaged entry: %s', (_, text) => {
    store.setItem('kalvoren:a.wav|1|1700000000000', text);
    expect(makeSource(memoryFile(bytes(1), 'a.wav'), 'a.wav')).toMatchObject({ analyzed: false, bpm: null });
  });

  it('reads only the fields of an analysis from an entry', () => {
    store.setItem('kalvoren:a.wav|1|1700000000000', '{"bpm": 99, "buffer": 1, "__proto__": {"analyzed": false}}');
    const src = makeSource(memoryFile(bytes(1), 'a.wav'), 'a.wav');
    expect(src).toMatchObject({ bpm: 99, buffer: null, analyzed: true });
    expect(Object.getPrototypeOf(src)).toBe(Object.prototype);
  });

  it('carries on when the settings store refuses to keep an entry', () => {
    store.refuse = true;
    const src = makeSource(memoryFile(bytes(1), 'a.wav'), 'a.wav');
    expect(() => saveCache(src)).not.toThrow();
    expect(store.length).toBe(0);
  });

  it('replaces a missing placeholder, keeping the project timing over the cache, and decodes it on the next turn', async () => {
    const audio = aiffFile({ channels: [clickTrack(120, 6, 11025)], rate: 11025 });
    const found = memoryFile(audio, 'a.aif');
    store.setItem(
      `kalvoren:a.aif|${audio.byteLength}|1700000000000`,
      '{"bpm": 120, "detectedBpm": 120, "firstBeat": 0.1, "key": {"pc": 2, "mode": "major"}}',
    );
    const placeholder = newSourceRecord('Music/a.aif', memoryFile(bytes(1), 'a.aif'), 'a.aif', 'Music');
    Object.assign(placeholder, {
      file: null,
      missing: true,
      analyzed: true,
      bpm: 121.5,
      firstBeat: 0,
      stemOf: '/s/Song (4 stems)',
      beatmatch: false,
    });
    editor.sources.set(placeholder.id, placeholder);

    let stopWatching = () => {};
    const stretched = new Promise((resolve) => (stopWatching = provideSourceHooks({ requestStretch: resolve })));
    const src = makeSource(found, 'a.aif', 'Music');
    expect(src).not.toBe(placeholder);
    expect(editor.sources.get('Music/a.aif')).toBe(src);
    expect(src).toMatchObject({
      bpm: 121.5,
      firstBeat: 0,
      detectedBpm: 120,
      key: { pc: 2, mode: 'major' },
      stemOf: '/s/Song (4 stems)',
      beatmatch: false,
      file: found,
    });
    expect(src.missing).toBeUndefined();
    expect(found.reads).toBe(0);

    expect(await stretched).toBe(src);
    stopWatching();
    expect(src.buffer?.length).toBe(6 * 11025);
  });
});

describe('isUsed', () => {
  it('tells whether a clip plays the source', () => {
    const src = makeSource(memoryFile(bytes(1), 'a.wav'), 'a.wav');
    expect(isUsed(src)).toBe(false);
    state.clips.push({ id: 'c1', trackId: 't1', sourceId: 'a.wav', startBeat: 0, offset: 0, length: 1, gain: 1 });
    expect(isUsed(src)).toBe(true);
  });
});
