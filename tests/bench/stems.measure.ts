// What taking the four stems of a 5-minute song into the editor costs in this machine's
// Chromium, driven through the stems dialog as a person would, with the fake separation tool
// (each stem is a copy of the 32-bit float WAV it was sent): the milliseconds from the dialog's
// "Loading the stems 1/4…" to its message that they are on new tracks (reading each stem back
// through the host, decoding it, placing all four), and the renderers' resident memory at its
// peak over that time against the moment loading began. Figures go to the console and to
// $WAVELORN_BUILD_DIR/bench/stems.json.
//
// The song is separated once beforehand, sent from here exactly as the page would send it: the
// dialog then finds that result by the song's digest and only loads the stems. (Sent from the
// page, the 106 MB request body would be copied into the browser's debugging protocol, whose
// message then exceeds the longest string Node can hold.)
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';

import { encodeWav } from '../../page/src/audio/wavFile';
import { encodeHeaders, KEY_HEADER } from '../../page/src/bridge/transport';
import { install } from '../e2e/aiInstall';
import { expect, stopHost, test, type ServedHost } from '../e2e/host';
import { chooseInMenu } from '../e2e/menuPage';
import { memorySampler } from './memory';

const SONG_SECONDS = 300;
const SR = 44100;
const RUNS = 3;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

/** The song's samples, the same here and in the page: a tone per channel. */
function sample(c: number, i: number): number {
  return 0.2 * Math.sin((2 * Math.PI * (220 + 110 * c) * i) / 44100);
}

/** Runs the separation of the song's 32-bit WAV through the host to its end, as the page would. */
async function separateBeforehand(host: ServedHost): Promise<void> {
  const channels = [0, 1].map((c) => Float32Array.from({ length: SONG_SECONDS * SR }, (_, i) => sample(c, i)));
  const call = async (command: string, body: BodyInit, headers: Record<string, string>) => {
    const answer = await fetch(`${host.origin}/cmd/${command}`, {
      method: 'POST',
      headers: { ...headers, [KEY_HEADER]: host.key },
      body,
    });
    if (!answer.ok) throw new Error(`${command}: ${answer.status} ${await answer.text()}`);
    return (await answer.json()) as { id: string; state: string };
  };
  const wav = encodeWav(channels, SR, 32);
  const form = encodeHeaders({ mode: '4fast', name: 'Song', format: 'wav', fresh: false });
  let job = await call('stems_separate', wav, { 'Content-Type': 'application/octet-stream', ...form });
  while (job.state === 'queued' || job.state === 'running') {
    await new Promise((resolve) => setTimeout(resolve, 200));
    job = await call('stems_job', JSON.stringify({ id: job.id }), { 'Content-Type': 'application/json' });
  }
  if (job.state !== 'done') throw new Error(`the separation ended ${job.state}`);
}

/** The 5-minute stereo song decoded in the editor (the samples `sample` makes) and one clip of it on a track. */
async function songClip(page: Page): Promise<void> {
  await page.evaluate(
    ({ seconds, sr }) => {
      const w = globalThis.wavelorn;
      const buffer = new AudioBuffer({ numberOfChannels: 2, length: seconds * sr, sampleRate: sr });
      for (let c = 0; c < 2; c++) {
        const data = buffer.getChannelData(c);
        for (let i = 0; i < data.length; i++) data[i] = 0.2 * Math.sin((2 * Math.PI * (220 + 110 * c) * i) / 44100);
      }
      const src = w.makeSource(new File([], 'Song.wav'), 'Song.wav');
      // A measured song, as a separated one is: its stems take its tempo and only have their keys detected.
      const timing = { bpm: 120, detectedBpm: 120, firstBeat: 0, detectedFirstBeat: 0 };
      Object.assign(src, { buffer, duration: seconds, ...timing, analyzed: true, key: null });
      w.edit({ tracks: true, clips: true }, () => {
        const t = w.addTrack('Mix');
        const clip = { id: 'clip1', trackId: t.id, sourceId: src.id, startBeat: 0, offset: 0, length: 60, gain: 1 };
        w.state.clips.push(clip);
      });
      w.clearUndo();
    },
    { seconds: SONG_SECONDS, sr: SR },
  );
}

test('loading the four stems of a 5-minute song', async ({ browser }) => {
  const setup = await install('ok');
  await separateBeforehand(setup.host);
  const runs: { ms: number; rssBeforeMb: number; peakRssMb: number }[] = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(setup.host.url);
      await expect(page).toHaveTitle('Untitled — Wavelorn');
      await songClip(page);
      const box = (await page.locator('#timeline').boundingBox())!;
      await page.mouse.click(box.x + 40, box.y + 40, { button: 'right' });
      await chooseInMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
      const message = page.locator('#stemsDlg .tool-message');
      // The page stamps each message as it shows, so the figure carries no polling delay.
      await page.evaluate(() => {
        const line = document.querySelector('#stemsDlg .tool-message')!;
        const stamps: Record<string, number> = {};
        new MutationObserver(() => (stamps[line.textContent ?? ''] ??= performance.now())).observe(line, {
          childList: true,
          characterData: true,
          subtree: true,
        });
        (globalThis as { stemStamps?: Record<string, number> }).stemStamps = stamps;
      });
      await expect(page.locator('#stemsDlg .tool-info')).toHaveText('Runs on the processor');
      // The earlier result was found: Separate takes it without sending the song.
      await expect(page.locator('#stemsDlg #stNew')).toBeVisible();
      await page.locator('#stemsDlg #stGo').click();
      await expect(message).toHaveText('Loading the stems 1/4…', { timeout: 120_000 });
      const memory = await memorySampler(browser, page);
      const rssBeforeMb = await memory.sample();
      await expect(message).toHaveText('4 stems of “Song” are on new tracks', { timeout: 300_000 });
      const { peakRss } = await memory.stop();
      const ms = await page.evaluate(() => {
        const stamps = (globalThis as { stemStamps?: Record<string, number> }).stemStamps!;
        return stamps['4 stems of “Song” are on new tracks']! - stamps['Loading the stems 1/4…']!;
      });
      expect(await page.evaluate(() => globalThis.wavelorn.state.tracks.length)).toBe(5);
      runs.push({ ms, rssBeforeMb, peakRssMb: peakRss });
      await context.close();
    }
  } finally {
    await stopHost(setup.host);
    fs.rmSync(setup.root, { recursive: true, force: true });
  }
  const sorted = [...runs].sort((a, b) => a.ms - b.ms);
  const median = sorted[Math.floor(RUNS / 2)]!;
  const stemMb = (SONG_SECONDS * 44100 * 2 * 4) / 2 ** 20;
  const figures = {
    runs,
    medianMs: Math.round(median.ms),
    peakAboveStartMb: Math.round(Math.max(...runs.map((r) => r.peakRssMb - r.rssBeforeMb))),
    stemWavMb: Math.round(stemMb),
  };
  console.log(
    `four stems of a ${SONG_SECONDS / 60}-minute song loaded and placed: median ${figures.medianMs} ms ` +
      `(${runs.map((r) => r.ms.toFixed(0)).join(', ')}); renderers' resident memory at the peak ` +
      `${figures.peakAboveStartMb} MB above its size when loading began (each stem ${figures.stemWavMb} MB as a WAV)`,
  );
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'stems.json'), JSON.stringify(figures, null, 2));
});
