import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { readStemTiming, syncStemGroups, TIMING_FILE, writeStemTiming } from './sharedTiming';
import { newSourceRecord } from './sourceRecord';
import { makeSource } from './sources';
import { aiffFile, clickTrack, memoryFile } from './testing/audioBytes';
import { MemoryStorage } from './testing/memoryStorage';
import type { FileData } from '../bridge/files';
import { clearUndo, undo } from '../edit/editPath';
import { setSourceBpm } from '../edit/beatMatching';
import { editor, resetEditor } from '../model/editor';
import { newProjectState, replaceState } from '../model/project';
import type { Source } from '../model/source';

// The host's file commands on real files; a folder named "read-only" refuses every save as a
// read-only drive does.
const host = vi.hoisted(() => ({ reads: [] as string[] }));
vi.mock('../../desktop', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../desktop')>();
  const fakeHost = {
    async readText(file: string) {
      host.reads.push(file);
      return readFile(file, 'utf8');
    },
    async saveFile(file: string, data: FileData) {
      if (file.includes('read-only')) throw new Error(`Could not save ${file}: Read-only file system`);
      await writeFile(file, Buffer.from(await new Response(data as Blob).arrayBuffer()));
    },
  };
  return { ...real, desktop: fakeHost };
});

let root = '';
let folderCount = 0;

/** A new stems folder of the test's own (each folder's timing is remembered for the whole run). */
async function stemsFolder(parent = root): Promise<string> {
  const dir = path.join(parent, `Song ${++folderCount} (4 stems)`);
  await mkdir(dir, { recursive: true });
  return dir;
}

/** A stem found on disk in `dir`, already analysed. */
function stem(dir: string, name: string, timing: Partial<Source> = {}): Source {
  const file = path.join(dir, name);
  const src = newSourceRecord(file, memoryFile(new ArrayBuffer(0), name, { path: file }), name, null);
  Object.assign(src, { absPath: file, analyzed: true, ...timing });
  editor.sources.set(src.id, src);
  return src;
}

const measured = (bpm: number, firstBeat: number) => ({
  bpm,
  detectedBpm: bpm,
  firstBeat,
  detectedFirstBeat: firstBeat,
});

const savedTiming = async (dir: string) => JSON.parse(await readFile(path.join(dir, TIMING_FILE), 'utf8'));

beforeEach(async () => {
  root ||= await mkdtemp(path.join(tmpdir(), 'wavelorn-stems-'));
  replaceState(newProjectState());
  resetEditor();
  clearUndo();
  host.reads.length = 0;
  vi.stubGlobal('localStorage', new MemoryStorage());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

afterAll(async () => {
  await rm(root, { recursive: true, force: true });
});

describe('the stems of a song', () => {
  it('take the timing of the drums when their folder has none, which is then written', async () => {
    const dir = await stemsFolder();
    const vocals = stem(dir, 'vocals.wav', measured(128.2, 0.31));
    const drums = stem(dir, 'drums.wav', measured(127.9, 0.3));
    const elsewhere = stem(path.join(root, 'Album'), 'drums.wav', measured(90, 0));

    const changes = await syncStemGroups([vocals, drums, elsewhere, vocals]);

    expect(changes).toEqual([{ src: vocals, oldBpm: 128.2, oldFirstBeat: 0.31 }]);
    expect(vocals).toMatchObject(measured(127.9, 0.3));
    expect(elsewhere.bpm).toBe(90);
    expect(await savedTiming(dir)).toEqual({
      song: 'drums.wav',
      ...measured(127.9, 0.3),
      beatMap: null,
      beatmatch: true,
    });
  });

  it("take the folder's shared timing, read once, over any stem's own", async () => {
    const dir = await stemsFolder();
    const shared = { song: 'bass.wav', ...measured(100, 0.1), beatMap: null, beatmatch: false };
    await writeFile(path.join(dir, TIMING_FILE), `\uFEFF${JSON.stringify(shared)}`);
    const drums = stem(dir, 'drums.wav', measured(127.9, 0.3));
    await syncStemGroups([drums]);
    const bass = stem(dir, 'bass.wav');
    await syncStemGroups([drums, bass]);
    expect(drums).toMatchObject({ ...measured(100, 0.1), beatmatch: false });
    expect(bass).toMatchObject({ ...measured(100, 0.1), beatmatch: false, analyzed: true });
    expect(host.reads).toEqual([path.join(dir, TIMING_FILE)]);
  });

  it('all change with one of them set by hand, the folder file rewritten, and undo as one step', async () => {
    const dir = await stemsFolder();
    const [drums, bass, other, vocals] = ['drums', 'bass', 'other', 'vocals'].map((name) =>
      stem(dir, `${name}.wav`, measured(127.9, 0.3)),
    );
    const unrelated = stem(path.join(root, 'Album'), 'bass.wav', measured(127.9, 0.3));
    setSourceBpm(drums!, 126);
    expect([bass, other, vocals, unrelated].map((src) => src!.bpm)).toEqual([126, 126, 126, 127.9]);
    await vi.waitFor(async () => expect((await savedTiming(dir)).bpm).toBe(126));
    expect((await savedTiming(dir)).song).toBe('drums.wav');

    undo();
    expect([drums, bass, other, vocals].map((src) => src!.bpm)).toEqual([127.9, 127.9, 127.9, 127.9]);
  });

  it('share their timing in memory when their folder cannot be written', async () => {
    const dir = await stemsFolder(path.join(root, 'read-only'));
    const drums = stem(dir, 'drums.wav', measured(127.9, 0.3));
    const vocals = stem(dir, 'vocals.wav', measured(128.2, 0.31));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await syncStemGroups([vocals, drums]);
    expect(vocals.bpm).toBe(127.9);

    setSourceBpm(vocals, 64);
    const late = stem(dir, 'bass.wav', measured(80, 0));
    await syncStemGroups([late]);
    expect([drums.bpm, late.bpm]).toEqual([64, 64]);
    expect(await readStemTiming(dir)).toMatchObject({ bpm: 64 });
    vi.restoreAllMocks();
  });

  it('are measured from the drums when no stem was analysed, whose audio is then let go', async () => {
    const dir = await stemsFolder();
    const rate = 8000;
    const aiff = aiffFile({ channels: [clickTrack(120, 8, rate, 0.05)], rate });
    const drumsPath = path.join(dir, 'drums.aif');
    const drums = makeSource(memoryFile(aiff, 'drums.aif', { path: drumsPath }), drumsPath);
    const vocals = stem(dir, 'vocals.wav', { bpm: null, detectedBpm: 0 });

    const changes = await syncStemGroups([vocals, drums]);

    expect(drums).toMatchObject({ bpm: 120, detectedBpm: 120, analyzed: true, buffer: null });
    expect(vocals).toMatchObject({ bpm: 120, firstBeat: drums.firstBeat });
    expect(changes.map((change) => change.src)).toEqual([vocals]);
  });

  it('stay as they are when the stem to measure has no tempo', async () => {
    const dir = await stemsFolder();
    const drums = stem(dir, 'drums.wav', { bpm: null, detectedBpm: 0 });
    const vocals = stem(dir, 'vocals.wav', measured(128.2, 0.31));
    expect(await syncStemGroups([drums, vocals])).toEqual([]);
    expect(vocals.bpm).toBe(128.2);
    expect(await readStemTiming(dir)).toBeNull();
  });

  it('in a folder given by a relative path share in memory and write nothing', async () => {
    const drums = newSourceRecord(
      'Lib/S (4 stems)/drums.wav',
      memoryFile(new ArrayBuffer(0), 'drums.wav'),
      'S (4 stems)/drums.wav',
      'Lib',
    );
    const bass = newSourceRecord(
      'Lib/S (4 stems)/bass.wav',
      memoryFile(new ArrayBuffer(0), 'bass.wav'),
      'S (4 stems)/bass.wav',
      'Lib',
    );
    Object.assign(drums, measured(90, 0.2), { analyzed: true });
    Object.assign(bass, measured(91, 0), { analyzed: true });
    for (const src of [drums, bass]) editor.sources.set(src.id, src);
    await syncStemGroups([bass, drums]);
    expect(bass.bpm).toBe(90);
    expect(host.reads).toEqual([]);
  });

  it('are never written anywhere but a stems folder named by an absolute path', async () => {
    const plain = path.join(root, 'Plain');
    await mkdir(plain, { recursive: true });
    const dir = await stemsFolder();
    const src = stem(dir, 'drums.wav', measured(120, 0));
    for (const elsewhere of [plain, path.relative(process.cwd(), dir), `${dir}/../${path.basename(dir)}`]) {
      await writeStemTiming(elsewhere, src);
    }
    expect(await readdir(plain)).toEqual([]);
    expect(await readdir(dir)).toEqual([]);
    expect(host.reads).toEqual([]);
  });
});
