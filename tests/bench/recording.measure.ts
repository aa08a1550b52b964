// What finishing a long take costs in this machine's Chromium: a 5-minute take (48 kHz stereo),
// from the R that stops it to its clip on the timeline (joining the captured blocks, the 24-bit
// WAV, the save through the host, decoding it back as a library song), with the renderers' peak
// resident memory and the page's JS heap meanwhile. The take's blocks go into the running
// recording through the page's test hook, as the capture would hand them over, so the
// measurement does not wait five minutes. Figures go to the console and to
// $WAVELORN_BUILD_DIR/bench/recording.json.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, stopHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';
import config from '../../playwright.config';
import { memorySampler } from './memory';

const TAKE_SECONDS = 300;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');
const base = config.use!.launchOptions!;
// Chromium's stand-in microphone (a tone) opens the input; the take itself is fed in.
test.use({
  launchOptions: {
    ...base,
    args: [...(base.args ?? []), '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
  },
});

test('stopping a 5-minute take', async ({ browser }) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-rec-bench-'));
  const host = await startHost([], homeEnv(root));
  let figures;
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(host.url);
    await expect(page).toHaveTitle('Untitled — Wavelorn');
    await page.keyboard.press('r');
    await page.waitForFunction(() => globalThis.wavelorn.recording.rec()?.t0 != null);
    const sampleRate = await page.evaluate((seconds) => {
      const w = globalThis.wavelorn;
      const rate = w.recording.rec()!.sampleRate;
      const t0 = w.recording.rec()!.startAt!;
      for (let at = 0; at < seconds * rate; at += 4096) {
        const L = new Float32Array(4096);
        for (let i = 0; i < L.length; i++) L[i] = 0.3 * Math.sin((2 * Math.PI * 220 * (at + i)) / rate);
        w.recording.addCapturedBlock({ L, R: L.slice(), t0 });
      }
      return rate;
    }, TAKE_SECONDS);

    const sampler = await memorySampler(browser, page);
    const idleRss = await sampler.sample();
    const started = performance.now();
    await page.keyboard.press('r');
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
    const seconds = (performance.now() - started) / 1000;
    const { peakRss, peakHeap } = await sampler.stop();
    const clip = await page.evaluate(() => globalThis.wavelorn.state.clips[0]?.length ?? 0);
    expect(clip).toBeGreaterThan(TAKE_SECONDS);
    figures = {
      takeSeconds: TAKE_SECONDS,
      sampleRate,
      stopToClipSeconds: seconds,
      rendererRssBeforeStopMb: idleRss,
      peakRendererRssMb: peakRss,
      peakPageJsHeapMb: peakHeap,
      loadAverage: os.loadavg()[0],
    };
    await context.close();
  } finally {
    await stopHost(host);
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`\n== Stopping a ${TAKE_SECONDS / 60}-minute take; load average now ${figures.loadAverage!.toFixed(1)}`);
  console.log(
    `  stop → clip on the timeline ${figures.stopToClipSeconds.toFixed(2)} s` +
      `  renderers ${figures.rendererRssBeforeStopMb.toFixed(0)} → peak ${figures.peakRendererRssMb.toFixed(0)} MB` +
      `  JS heap peak ${figures.peakPageJsHeapMb.toFixed(0)} MB`,
  );
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'recording.json'), JSON.stringify(figures, null, 1));
});
