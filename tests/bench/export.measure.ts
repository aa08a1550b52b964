// What exporting a 4-minute mix costs in this machine's Chromium, driven through the export dialog
// as a person would: per format, and mastered, the seconds from "Export…" to the message (render,
// mastering, encoding and the save through the host), as times real time, and the renderers' peak
// resident memory. Figures go to the console and to $WAVELORN_BUILD_DIR/bench/export.json.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, stopHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';
import { memorySampler } from './memory';

const MIX_SECONDS = 240;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

interface Variant {
  readonly name: string;
  readonly file: string;
  readonly format: string;
  readonly master: string;
}
const VARIANTS: Variant[] = [
  { name: 'WAV 24-bit', file: 'mix.wav', format: 'wav', master: 'off' },
  { name: 'AIFF 24-bit', file: 'mix.aiff', format: 'aiff', master: 'off' },
  { name: 'MP3 320 kbps', file: 'mix.mp3', format: 'mp3', master: 'off' },
  { name: 'WAV 24-bit, mastered (stream, warm)', file: 'mastered.wav', format: 'wav', master: 'stream' },
];

/** Two tracks of a 4-minute song: chords with a beat, panned apart, one with reverb. */
async function setUpMix(page: Page): Promise<void> {
  await page.evaluate((seconds) => {
    const w = globalThis.wavelorn;
    const sr = 44100;
    const buffer = new AudioBuffer({ numberOfChannels: 2, length: seconds * sr, sampleRate: sr });
    for (let c = 0; c < 2; c++) {
      const data = buffer.getChannelData(c);
      for (let i = 0; i < data.length; i++) {
        const t = i / sr;
        const beat = Math.exp(-((t * 2) % 1) * 12);
        data[i] = 0.2 * Math.sin(2 * Math.PI * 110 * t) * beat + 0.1 * Math.sin(2 * Math.PI * (330 + 2 * c) * t);
      }
    }
    const src = w.makeSource(new File([], 'song.wav'), 'song.wav');
    Object.assign(src, { buffer, duration: seconds, bpm: null, firstBeat: 0, analyzed: true });
    const track = (id: string, pan: number, reverb: boolean) => {
      const t = w.makeTrack();
      return { ...t, id, pan, fx: { ...t.fx, reverb: { ...t.fx.reverb, on: reverb } } };
    };
    w.state.tracks = [track('t1', -0.3, false), track('t2', 0.3, true)];
    w.state.clips = ['t1', 't2'].map((trackId, i) => ({
      ...{ id: `c${i}`, trackId, sourceId: src.id, startBeat: 0, offset: 0, length: seconds, gain: 0.7 },
    }));
  }, MIX_SECONDS);
}

test('exporting a 4-minute mix', async ({ browser }) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-export-bench-'));
  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(
    script,
    JSON.stringify(VARIANTS.map((v) => ({ dialog: 'pick_save_path', answer: path.join(root, v.file) }))),
  );
  const host = await startHost(['--test-dialogs', script], homeEnv(root));
  const figures = [];
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(host.url);
    await expect(page).toHaveTitle('Untitled — Wavelorn');
    await setUpMix(page);
    for (const variant of VARIANTS) {
      await page.getByRole('button', { name: '⤓ Export' }).click();
      const dialog = page.getByRole('dialog', { name: 'Export mix' });
      await dialog.locator('#exFormat').selectOption(variant.format);
      if (variant.format === 'mp3') await dialog.locator('#exKbps').selectOption('320');
      else await dialog.locator('#exBits').selectOption('24');
      await dialog.locator('#exRate').selectOption('44100');
      await dialog.locator('#exMaster').selectOption(variant.master);
      if (variant.master !== 'off') await dialog.locator('#exMasterStyle').selectOption('warm');
      const sampler = await memorySampler(browser, page);
      const idleRss = await sampler.sample();
      const started = performance.now();
      await dialog.getByRole('button', { name: 'Export…' }).click();
      await expect(page.locator('#toast')).toHaveText(/^Exported /, { timeout: 30 * 60_000 });
      const seconds = (performance.now() - started) / 1000;
      const { peakRss, peakHeap } = await sampler.stop();
      figures.push({
        variant: variant.name,
        seconds,
        timesRealTime: MIX_SECONDS / seconds,
        idleRendererRssMb: idleRss,
        peakRendererRssMb: peakRss,
        peakPageJsHeapMb: peakHeap,
        fileMb: fs.statSync(path.join(root, variant.file)).size / 2 ** 20,
      });
      await page.locator('#toast').evaluate((toast) => (toast.textContent = ''));
    }
    await context.close();
  } finally {
    await stopHost(host);
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`\n== Exporting a ${MIX_SECONDS / 60}-minute mix; load average now ${os.loadavg()[0]!.toFixed(1)}`);
  for (const f of figures) {
    console.log(
      `  ${f.variant.padEnd(38)} ${f.seconds.toFixed(1).padStart(6)} s  ${f.timesRealTime.toFixed(1).padStart(5)}× real time` +
        `  renderers ${f.idleRendererRssMb.toFixed(0)} → peak ${f.peakRendererRssMb.toFixed(0)} MB` +
        `  JS heap peak ${f.peakPageJsHeapMb.toFixed(0)} MB  file ${f.fileMb.toFixed(1)} MB`,
    );
  }
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'export.json'), JSON.stringify(figures, null, 1));
});
