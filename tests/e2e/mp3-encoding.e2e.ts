// MP3 encoding in the served editor: the page's own encodeMp3Async (through its test hook) on its
// encode worker, its fallback to the interface thread, and where LAME comes from.
// The files are read back by ffprobe and by the page's decoder.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from '@playwright/test';

import { expect, startHost, test, type ServedHost } from './host';
import { copyProgram } from './programCopy';
import type {} from '../../page/src/testHook';

type DesktopModule = typeof import('../../page/desktop');

declare global {
  /** The addresses of the workers the page started, in order. */
  var startedWorkers: string[];
  /** When set, the next worker is started from a missing script, so it fails to load. */
  var breakNextWorker: boolean;
}

const BLOCK = 1152 * 20;

// Runs before the page's scripts: every worker the page starts is recorded.
function watchWorkers(): void {
  const RealWorker = globalThis.Worker;
  globalThis.startedWorkers = [];
  globalThis.breakNextWorker = false;
  globalThis.Worker = class extends RealWorker {
    constructor(url: string | URL, options?: WorkerOptions) {
      const address = globalThis.breakNextWorker ? '/no-such-worker.js' : String(url);
      globalThis.breakNextWorker = false;
      globalThis.startedWorkers.push(new URL(address, location.href).pathname);
      super(address, options);
    }
  };
}

/** Opens the editor; answers the page's warnings as they come. */
async function openPage(page: Page, host: ServedHost): Promise<string[]> {
  const warnings: string[] = [];
  page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
  await page.addInitScript(watchWorkers);
  await page.goto(host.url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
  return warnings;
}

interface Encoded {
  base64: string;
  progress: number[];
  /** Decoded by the page at the file's rate. */
  length: number;
  channels: number;
  /** Per channel, over the middle second. */
  rms: number[];
  /** The largest difference between the decoded left and right samples. */
  sideDifference: number;
}

/** Encodes tones (one channel per [hz, level]) in the page and decodes the result there. */
function encode(page: Page, seconds: number, sr: number, kbps: number, tones: [number, number][]): Promise<Encoded> {
  return page.evaluate(
    async ({ seconds, sr, kbps, tones }) => {
      const frames = Math.round(seconds * sr);
      const chs = tones.map(([hz, level]) =>
        Float32Array.from({ length: frames }, (_, i) => level * Math.sin((2 * Math.PI * hz * i) / sr)),
      );
      const progress: number[] = [];
      const bytes = await globalThis.wavelorn.writers.encodeMp3Async(chs, sr, kbps, (f) => progress.push(f));
      const audio = await new OfflineAudioContext(2, 1, sr).decodeAudioData(bytes.slice().buffer);
      const [left, right] = [audio.getChannelData(0), audio.getChannelData(audio.numberOfChannels - 1)];
      const middle = Math.floor(audio.length / 2 - sr / 2);
      const rms = [left, right].map((c) =>
        Math.sqrt(c.subarray(middle, middle + sr).reduce((s, v) => s + v * v, 0) / sr),
      );
      let sideDifference = 0;
      for (let i = 0; i < audio.length; i++) sideDifference = Math.max(sideDifference, Math.abs(left[i]! - right[i]!));
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return {
        base64: btoa(text),
        progress,
        length: audio.length,
        channels: audio.numberOfChannels,
        rms,
        sideDifference,
      };
    },
    { seconds, sr, kbps, tones },
  );
}

/** What ffprobe reads from the MP3's first stream. */
function probe(base64: string) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-mp3-e2e-'));
  try {
    const file = path.join(folder, 'export.mp3');
    fs.writeFileSync(file, Buffer.from(base64, 'base64'));
    const report = JSON.parse(
      execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', file], { encoding: 'utf8' }),
    );
    const { codec_name, sample_rate, channels, channel_layout, bit_rate } = report.streams[0];
    return { codec_name, sample_rate, channels, channel_layout, bit_rate };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

test.describe('MP3 encoding in the served page', () => {
  test('runs on the encode worker, kept for later encodes; the file reads back with its rate, channels, length and level', async ({
    page,
    host,
  }) => {
    const warnings = await openPage(page, host);
    // 58 blocks: progress before block 0 and block 50.
    const seconds = 30;
    const frames = seconds * 44100;
    const stereo = await encode(page, seconds, 44100, 320, [
      [440, 0.5],
      [660, 0.25],
    ]);
    expect(stereo.progress).toEqual([0, (50 * BLOCK) / frames]);
    expect(probe(stereo.base64)).toEqual({
      codec_name: 'mp3',
      sample_rate: '44100',
      channels: 2,
      channel_layout: 'stereo',
      bit_rate: '320000',
    });
    // LAME's start delay and the padding of the last frame stay in: there is no tag to trim them.
    expect(stereo.length).toBeGreaterThanOrEqual(frames);
    expect(stereo.length).toBeLessThanOrEqual(frames + 3 * 1152);
    expect(stereo.rms[0]).toBeCloseTo(0.5 / Math.SQRT2, 2);
    expect(stereo.rms[1]).toBeCloseTo(0.25 / Math.SQRT2, 2);

    // A mono list, at the other MP3 rate: the one channel on both sides.
    const mono = await encode(page, 2, 48000, 128, [[330, 0.4]]);
    expect(probe(mono.base64)).toMatchObject({ sample_rate: '48000', channels: 2, bit_rate: '128000' });
    expect(mono.sideDifference).toBe(0);
    // At 64 kbps a side LAME gives up about half a decibel of the tone.
    expect(mono.rms[0]! / (0.4 / Math.SQRT2)).toBeGreaterThan(0.9);
    expect(mono.rms[0]! / (0.4 / Math.SQRT2)).toBeLessThan(1.02);

    expect(await page.evaluate(() => globalThis.startedWorkers)).toEqual(['/encode-worker.js']);
    expect(warnings).toEqual([]);
  });

  test('encodes on the page when the worker fails, and the next encode starts a new worker', async ({ page, host }) => {
    const warnings = await openPage(page, host);
    const tone: [number, number][] = [[220, 0.5]];
    await page.evaluate(() => (globalThis.breakNextWorker = true));
    const onPage = await encode(page, 3, 44100, 256, tone);
    const onWorker = await encode(page, 3, 44100, 256, tone);
    await encode(page, 1, 44100, 256, tone);

    expect(await page.evaluate(() => globalThis.startedWorkers)).toEqual(['/no-such-worker.js', '/encode-worker.js']);
    expect(warnings).toHaveLength(1);
    expect(warnings[0]).toMatch(/^The encode worker failed \(.+\); the jobs it held run on the page instead\.$/);
    // The same encoder on either thread: the same bytes.
    expect(onPage.base64).toBe(onWorker.base64);
    expect(onPage.progress).toEqual([0]);
    expect(onPage.rms[0]).toBeCloseTo(0.5 / Math.SQRT2, 2);
  });

  test('ships the built-in LAME beside the program under the file name the host serves it by', async ({
    page,
    host,
  }) => {
    await page.goto(host.url);
    const [shipped, builtIn] = await page.evaluate(async (desktopUrl) => {
      const { desktop } = (await import(desktopUrl)) as DesktopModule;
      return [await desktop!.resourceText('lame.js'), await (await fetch('/lame.js')).text()];
    }, '/desktop.js');
    expect(shipped.length).toBeGreaterThan(100_000);
    expect(shipped).toBe(builtIn);
  });
});

test.describe('where LAME is loaded from', () => {
  let folder: string;
  let host: ServedHost | undefined;

  test.beforeEach(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-lame-e2e-'));
  });

  test.afterEach(() => {
    host?.process.kill('SIGTERM');
    host = undefined;
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test('a build beside the program is preferred: one that cannot load fails the encode on both threads', async ({
    page,
  }) => {
    const program = copyProgram(folder);
    fs.writeFileSync(path.join(folder, 'lame.js'), 'this is not a LAME build');
    host = await startHost([], {}, program);
    await openPage(page, host);
    const failure = await page.evaluate(() =>
      globalThis.wavelorn.writers.encodeMp3Async([new Float32Array(1000)], 44100, 320).then(
        () => 'encoded',
        (error: Error) => error.message,
      ),
    );
    expect(failure).toMatch(/^The LAME build beside the program \(lame\.js\) could not be loaded: SyntaxError/);
    expect(await page.evaluate(() => globalThis.startedWorkers)).toEqual(['/encode-worker.js']);
  });

  test('without a build beside the program, the built-in one encodes', async ({ page }) => {
    host = await startHost([], {}, copyProgram(folder));
    await openPage(page, host);
    const encoded = await encode(page, 1, 44100, 320, [[440, 0.5]]);
    expect(probe(encoded.base64)).toMatchObject({ codec_name: 'mp3', sample_rate: '44100', channels: 2 });
  });
});
