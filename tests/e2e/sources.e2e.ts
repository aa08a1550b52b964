// Audio sources in the running editor: real files of every format made by ffmpeg, opened with
// the library's "Open folder" (the host's folder dialog answered by the test's script), listed by
// the host, read through the bridge, decoded by the browser, measured by the analysis worker.
import type { Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { openEditor } from './editorPage';
import { expect, serveHome, test } from './host';
import { homeEnv } from './testHome';
import { acidChunk, clickTrack, wavFile } from '../../page/src/audio/testing/audioBytes';
import type {} from '../../page/src/testHook';

declare global {
  var statusSeen: string[];
}

// A click and a plucked A minor chord on every beat at 120 BPM, 6 s: long enough for a tempo.
const SONG = [
  '0.6*exp(-60*mod(t\\,0.5))*sin(2*PI*1760*t)',
  'exp(-6*mod(t\\,0.5))*(0.2*sin(2*PI*220*t)+0.15*sin(2*PI*261.63*t)+0.15*sin(2*PI*329.63*t))',
].join('+');

const FORMATS: Record<string, string[]> = {
  wav: ['-c:a', 'pcm_s16le'],
  mp3: ['-c:a', 'libmp3lame', '-b:a', '48k'],
  flac: ['-c:a', 'flac'],
  ogg: ['-c:a', 'libvorbis', '-q:a', '1'],
  opus: ['-c:a', 'libopus', '-b:a', '32k', '-ar', '48000'],
  m4a: ['-c:a', 'aac', '-b:a', '48k'],
  webm: ['-c:a', 'libopus', '-b:a', '32k', '-ar', '48000'],
  aiff: ['-c:a', 'pcm_s16be'],
};

function makeSong(file: string, codec: string[]): void {
  execFileSync('ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    `aevalsrc=exprs=${SONG}:s=22050:d=6`,
    '-ac',
    '1',
    ...codec,
    file,
  ]);
}

interface Home {
  readonly root: string;
  readonly mixed: string;
  readonly second: string;
  readonly script: string;
  readonly env: NodeJS.ProcessEnv;
}

function makeHome(): Home {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-sources-e2e-'));
  const mixed = path.join(root, 'Music/Mixed');
  const second = path.join(root, 'Music/Second');
  fs.mkdirSync(path.join(mixed, 'Formats'), { recursive: true });
  fs.mkdirSync(second, { recursive: true });
  for (const [ext, codec] of Object.entries(FORMATS)) makeSong(path.join(mixed, `Formats/Groove.${ext}`), codec);
  fs.writeFileSync(path.join(mixed, 'broken.mp3'), Buffer.from('ID3 this is no audio at all'.repeat(40)));
  const hit = wavFile(clickTrack(120, 0.5, 11025), 11025, [acidChunk({ flags: 1 })]);
  fs.writeFileSync(path.join(mixed, 'Hit.wav'), Buffer.from(hit));
  makeSong(path.join(second, 'One.wav'), FORMATS.wav!);
  makeSong(path.join(second, 'Two.flac'), FORMATS.flac!);
  // The folders the tests open, in the order they open them.
  const gone = path.join(root, 'Music/Gone');
  const opened = [mixed, mixed, second, second, second, gone, second, second];
  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify(opened.map((answer) => ({ dialog: 'pick_folder', answer }))));
  const env = homeEnv(root);
  return { root, mixed, second, script, env };
}

/**
 * Opens the editor and records every text its status line shows, in order; optionally with
 * workers that fail to start.
 */
async function openWatched(page: Page, url: string, { brokenWorkers = false, reload = false } = {}): Promise<void> {
  if (reload) {
    await page.reload();
    await expect(page.locator('#projName')).toHaveText('Untitled');
  } else {
    await openEditor(page, url);
  }
  await page.evaluate((broken) => {
    if (broken) {
      globalThis.Worker = class extends Worker {
        constructor(_url: string | URL, options?: WorkerOptions) {
          super('/no-such-worker.js', options);
        }
      };
    }
    globalThis.statusSeen = [];
    new MutationObserver((records) => {
      for (const record of records) statusSeen.push([...record.addedNodes].map((n) => n.textContent).join(''));
    }).observe(document.getElementById('status')!, { childList: true });
  }, brokenWorkers);
}

/** Opens a folder as a person would; the host's dialog answers with the script's next folder. */
const openFolder = (page: Page) => page.getByRole('button', { name: '📁 Open folder' }).click();

/** Waits until the library's pass has finished and the status line is clear. */
async function analysed(page: Page): Promise<void> {
  await page.waitForFunction(
    () => {
      const { library, editor } = wavelorn;
      return (
        library.libOrder.length > 0 &&
        document.getElementById('status')!.textContent === '' &&
        library.libOrder.every((id) => {
          const src = editor.sources.get(id)!;
          return (src.analyzed && src.key !== undefined) || src.error;
        })
      );
    },
    undefined,
    { timeout: 45_000 },
  );
}

function rows(page: Page) {
  return page.evaluate(() => {
    const { library, editor } = wavelorn;
    return library.libOrder.map((id) => {
      const src = editor.sources.get(id)!;
      return {
        path: src.path,
        analyzed: src.analyzed,
        error: src.error,
        decoded: src.buffer !== null,
        duration: src.duration,
        peaks: src.peaks?.length ?? null,
        bpm: src.bpm,
        detectedBpm: src.detectedBpm,
        key: src.key,
        loopKind: src.loopKind,
        beatmatch: src.beatmatch,
      };
    });
  });
}

const detecting = (seen: string[]) => seen.filter((text) => text.startsWith('Detecting tempo and key'));

test.describe('audio sources in the page', () => {
  test.describe.configure({ mode: 'serial' });
  const served = serveHome(makeHome);

  test('opens a folder of every format and measures each song, passing over a broken file', async ({ page }) => {
    const warnings: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'warning' || message.type() === 'error') warnings.push(message.text());
    });
    await openWatched(page, served.host.url);
    await openFolder(page);
    await analysed(page);

    expect(await page.evaluate(() => wavelorn.library.label)).toBe('📂 Mixed — 10 audio files');
    const found = await rows(page);
    expect(found.map((row) => row.path)).toEqual([
      'broken.mp3',
      ...Object.keys(FORMATS)
        .sort()
        .map((ext) => `Formats/Groove.${ext}`),
      'Hit.wav',
    ]);
    const songs = found.filter((row) => row.path.startsWith('Formats/'));
    const wavKey = songs.find((row) => row.path.endsWith('.wav'))!.key;
    expect(wavKey).not.toBeNull();
    for (const song of songs) {
      expect(song, song.path).toMatchObject({
        analyzed: true,
        error: false,
        decoded: false,
        loopKind: null,
        key: wavKey,
      });
      expect(song.bpm, song.path).toBeCloseTo(120, 0);
      expect(song.duration!, song.path).toBeGreaterThanOrEqual(5.99);
      expect(song.peaks, song.path).toBe(Math.ceil(song.duration! * 200));
    }
    expect(found[0]).toMatchObject({ path: 'broken.mp3', error: true, analyzed: false });
    expect(found.at(-1)).toMatchObject({
      path: 'Hit.wav',
      analyzed: true,
      loopKind: 'ACID one-shot',
      beatmatch: false,
      detectedBpm: 0,
      bpm: null,
      key: null,
    });

    const seen = await page.evaluate(() => statusSeen);
    expect(seen[0]).toBe('Scanning folder…');
    expect(detecting(seen)).toEqual(Array.from({ length: 10 }, (_, i) => `Detecting tempo and key ${i + 1}/10…`));
    expect(seen.at(-1)).toBe('');
    // Measured on the worker: the page never fell back to measuring on its own thread.
    expect(warnings.filter((text) => text.includes('analysis worker'))).toEqual([]);
  });

  test('stops analysing the first folder when a second one is opened', async ({ page }) => {
    await openWatched(page, served.host.url);
    // The second folder's button is clicked in the page the moment the second song starts: a
    // click from the test could miss that short step, or come several songs later on a busy machine.
    await page.evaluate(() => {
      const line = document.getElementById('status')!;
      new MutationObserver((_, observer) => {
        if (line.textContent !== 'Detecting tempo and key 2/10…') return;
        observer.disconnect();
        document.getElementById('libOpen')!.click();
      }).observe(line, { childList: true });
    });
    await openFolder(page);
    await analysed(page);
    expect(await page.evaluate(() => statusSeen)).toContain('Detecting tempo and key 2/10…');

    const seen = detecting(await page.evaluate(() => statusSeen));
    const switched = seen.indexOf('Detecting tempo and key 1/2…');
    expect(seen.slice(switched)).toEqual(['Detecting tempo and key 1/2…', 'Detecting tempo and key 2/2…']);
    const mixedAnalysed = await page.evaluate(
      () => [...wavelorn.editor.sources.values()].filter((src) => src.folder === 'Mixed' && src.analyzed).length,
    );
    expect(mixedAnalysed).toBeLessThanOrEqual(3);
    expect(await page.evaluate(() => wavelorn.library.label)).toBe('📂 Second — 2 audio files');
  });

  test('a reopened page takes tempo and key from the cache and offers the last folder again', async ({ page }) => {
    await openWatched(page, served.host.url);
    const reopen = page.locator('#libReopen');
    await openFolder(page);
    await analysed(page);
    const first = await rows(page);
    expect(first.map((row) => row.path)).toEqual(['One.wav', 'Two.flac']);
    await expect(reopen).toBeHidden();

    await openWatched(page, served.host.url, { reload: true });
    await expect(reopen).toHaveText('↻ Second');
    await expect(reopen).toHaveAttribute('title', 'Reopen the folder "Second"');
    await reopen.click();
    await expect(reopen).toBeHidden();
    await analysed(page);

    const again = await rows(page);
    expect(
      again.map(({ path, bpm, detectedBpm, key, duration }) => ({ path, bpm, detectedBpm, key, duration })),
    ).toEqual(first.map(({ path, bpm, detectedBpm, key, duration }) => ({ path, bpm, detectedBpm, key, duration })));
    // Nothing was read or measured: no decode, no analysis pass.
    expect(again.every((row) => row.analyzed && !row.decoded && row.peaks === null)).toBe(true);
    expect(detecting(await page.evaluate(() => statusSeen))).toEqual([]);
  });

  test('keeps the library when a folder cannot be listed', async ({ page }) => {
    await openWatched(page, served.host.url);
    await openFolder(page);
    await analysed(page);
    await openFolder(page);
    const gone = path.join(served.home.root, 'Music/Gone');
    await expect(page.locator('#toast')).toHaveText(`Could not open the folder: Folder not found: ${gone}`);
    expect(await page.evaluate(() => wavelorn.library.libOrder)).toEqual(['Second/One.wav', 'Second/Two.flac']);
    await analysed(page);
    expect(await page.evaluate(() => statusSeen.at(-1))).toBe('');
  });

  test('measures on the page itself when the worker fails, with the same results', async ({ page }) => {
    const warnings: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'warning') warnings.push(message.text());
    });
    await openWatched(page, served.host.url);
    await openFolder(page);
    await analysed(page);
    const onWorker = await rows(page);

    await page.evaluate(() => localStorage.clear());
    await openWatched(page, served.host.url, { reload: true, brokenWorkers: true });
    await openFolder(page);
    await analysed(page);
    const here = await rows(page);
    expect(here.every((row) => row.analyzed && !row.error)).toBe(true);
    expect(here).toEqual(onWorker);
    expect(warnings.filter((text) => text.includes('The analysis worker failed'))).toHaveLength(1);
  });
});
