// How long the editor takes to analyse a library folder opened with "Open folder", end to end
// (read through the bridge, decode, peaks, tempo and key, the library's rows) and what it holds in
// memory meanwhile: 50 synthesised
// three-minute songs (MP3, 128 kbit/s, 44.1 kHz stereo), once with the analysis worker and once
// measured on the page's own thread. Figures go to the console and to
// $WAVELORN_BUILD_DIR/bench/library-analysis.json.
import type { Browser, Page } from '@playwright/test';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';
import { memorySampler } from './memory';
import type {} from '../../page/src/testHook';

declare global {
  var longTasks: number[];
}

const SONGS = 50;
const SECONDS = 180;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');
// Made once; the name changes with the songs' recipe.
const folder = path.join(out, 'library-songs-2');

/**
 * Song i: a kick on the beat, a hat off the beat and a triad struck on every beat, each song at its
 * own tempo and key. (Steady pure tones would not do: their energy per 5 ms frame beats slowly
 * against the frame rate, which the onset envelope takes for a rhythm.)
 */
function songExpression(i: number): { bpm: number; expr: string } {
  const bpm = 84 + i * 1.7;
  const beat = (60 / bpm).toFixed(6);
  const half = (30 / bpm).toFixed(6);
  const root = 110 * 2 ** (((i * 7) % 12) / 12);
  const third = root * 2 ** ((i % 2 ? 3 : 4) / 12);
  const fifth = root * 2 ** (7 / 12);
  const drums = `0.7*exp(-40*mod(t\\,${beat}))*sin(2*PI*60*t)+0.25*exp(-90*mod(t+${half}\\,${beat}))*sin(2*PI*3100*t)`;
  const pluck = `exp(-4*mod(t\\,${beat}))`;
  const left = `${drums}+${pluck}*(0.15*sin(2*PI*${root}*t)+0.1*sin(2*PI*${third}*t))`;
  const right = `${drums}+${pluck}*(0.15*sin(2*PI*${root}*t)+0.1*sin(2*PI*${fifth}*t))`;
  return { bpm, expr: `${left}|${right}` };
}

async function makeSongs(): Promise<void> {
  fs.mkdirSync(folder, { recursive: true });
  const missing = Array.from({ length: SONGS }, (_, i) => i).filter(
    (i) => !fs.existsSync(path.join(folder, `Song ${String(i + 1).padStart(2, '0')}.mp3`)),
  );
  const run = promisify(execFile);
  // Two at a time: the machine has two cores.
  for (let k = 0; k < missing.length; k += 2) {
    await Promise.all(
      missing.slice(k, k + 2).map((i) => {
        const file = path.join(folder, `Song ${String(i + 1).padStart(2, '0')}.mp3`);
        const { expr } = songExpression(i);
        const args = ['-v', 'error', '-y', '-f', 'lavfi', '-i', `aevalsrc=exprs=${expr}:s=44100:d=${SECONDS}`];
        return run('ffmpeg', [...args, '-c:a', 'libmp3lame', '-b:a', '128k', `${file}.part.mp3`]).then(() =>
          fs.renameSync(`${file}.part.mp3`, file),
        );
      }),
    );
  }
}

async function measure(browser: Browser, url: string, withWorker: boolean) {
  const context = await browser.newContext();
  const page: Page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
  if (!withWorker) await page.evaluate(() => Reflect.deleteProperty(globalThis, 'Worker'));
  await page.evaluate(() => {
    globalThis.longTasks = [];
    new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((e) => e.duration))).observe({
      type: 'longtask',
    });
  });
  const sampler = await memorySampler(browser, page);
  const idleRss = await sampler.sample();

  const started = performance.now();
  // The host's folder dialog answers with the songs' folder.
  await page.getByRole('button', { name: '📁 Open folder' }).click();
  await page.waitForFunction(
    () =>
      wavelorn.library.libOrder.length > 0 &&
      document.getElementById('status')!.textContent === '' &&
      wavelorn.library.libOrder.every(
        (id) => wavelorn.editor.sources.get(id)!.analyzed || wavelorn.editor.sources.get(id)!.error,
      ),
    undefined,
    { timeout: 60 * 60_000, polling: 500 },
  );
  const seconds = (performance.now() - started) / 1000;
  const { peakRss, peakHeap } = await sampler.stop();
  const found = await page.evaluate(() =>
    wavelorn.library.libOrder.map((id) => {
      const src = wavelorn.editor.sources.get(id)!;
      return { name: src.name, bpm: src.bpm, error: src.error };
    }),
  );
  const tasks = await page.evaluate(() => longTasks);
  await context.close();
  const tempoRight = found.filter(
    (song, i) => song.bpm !== null && Math.abs(song.bpm - songExpression(i).bpm) < 0.05,
  ).length;
  return {
    mode: withWorker ? 'analysis worker' : 'page thread',
    songs: found.length,
    failed: found.filter((song) => song.error).length,
    tempoWithin005: tempoRight,
    secondsPerSong: seconds / found.length,
    idleRendererRssMb: idleRss,
    peakRendererRssMb: peakRss,
    peakPageJsHeapMb: peakHeap,
    longTasks: tasks.length,
    longestTaskMs: Math.max(0, ...tasks),
    longTaskMsPerSong: tasks.reduce((sum, t) => sum + t, 0) / found.length,
  };
}

test('analysing a library folder of 50 three-minute songs', async ({ browser }) => {
  await makeSongs();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-library-bench-'));
  const script = path.join(home, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify([folder, folder].map((answer) => ({ dialog: 'pick_folder', answer }))));
  const host = await startHost(['--test-dialogs', script], homeEnv(home));
  try {
    const results = [await measure(browser, host.url, true), await measure(browser, host.url, false)];
    console.table(results.map((r) => ({ ...r, secondsPerSong: r.secondsPerSong.toFixed(3) })));
    fs.writeFileSync(path.join(out, 'library-analysis.json'), JSON.stringify(results, null, 1));
  } finally {
    host.process.kill('SIGTERM');
    fs.rmSync(home, { recursive: true, force: true });
  }
});
