// What the vocal rider and bounce cost in this machine's Chromium, run from their menus as a
// person would: the rider on a 4-minute vocal, and a bounce of 16 clips over 32 bars (saved
// through the host). Timed in the page from the click on the menu item to the message. Figures go
// to the console and to $WAVELORN_BUILD_DIR/bench/rider-bounce.json, with the load average.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { openEditor } from '../e2e/editorPage';
import { startHost, stopHost, test } from '../e2e/host';
import { chooseFromMenubar } from '../e2e/menuPage';
import { homeEnv } from '../e2e/testHome';

const VOCAL_SECONDS = 240;
const RUNS = 5;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

/** Songs made in the page: `count` of `seconds` at 44.1 kHz, phrases of changing loudness. */
async function addSongs(page: Page, count: number, seconds: number): Promise<string[]> {
  return page.evaluate(
    ({ count, seconds }) => {
      const w = globalThis.wavelorn;
      const sr = 44100;
      return Array.from({ length: count }, (_, k) => {
        const buffer = new AudioBuffer({ numberOfChannels: 2, length: seconds * sr, sampleRate: sr });
        for (let c = 0; c < 2; c++) {
          const data = buffer.getChannelData(c);
          for (let i = 0; i < data.length; i++) {
            const t = i / sr;
            // Four-second phrases at levels between −30 and −6 dB, a second's gap after each.
            const phrase = Math.floor(t / 5);
            const level = t % 5 < 4 ? 10 ** (-(6 + ((phrase * 7 + k) % 25)) / 20) : 0.001;
            data[i] = level * Math.sin(2 * Math.PI * (220 + 20 * k) * t);
          }
        }
        const name = `song ${k}.wav`;
        const src = w.makeSource(new File([], name), name);
        Object.assign(src, { buffer, duration: seconds, bpm: null, firstBeat: 0, analyzed: true, detectedBpm: 0 });
        return src.id;
      });
    },
    { count, seconds },
  );
}

/** Notes the time of every click and of every message starting with `prefix`. */
async function timeFromClickToMessage(page: Page, prefix: string): Promise<void> {
  await page.evaluate((prefix) => {
    const marks = { clicks: [] as number[], messages: [] as number[] };
    addEventListener('click', () => marks.clicks.push(performance.now()), true);
    const toast = document.getElementById('toast')!;
    new MutationObserver(() => {
      if (toast.textContent?.startsWith(prefix)) marks.messages.push(performance.now());
    }).observe(toast, { childList: true, characterData: true, subtree: true });
    Object.assign(globalThis, { benchMarks: marks });
  }, prefix);
}

/** The milliseconds from the last click to the message, then forgets both. */
async function lastDuration(page: Page): Promise<number> {
  await page.waitForFunction(() => {
    const marks = (globalThis as unknown as { benchMarks: { messages: number[] } }).benchMarks;
    return marks.messages.length > 0;
  });
  return page.evaluate(() => {
    const marks = (globalThis as unknown as { benchMarks: { clicks: number[]; messages: number[] } }).benchMarks;
    const ms = marks.messages[0]! - marks.clicks.at(-1)!;
    marks.clicks.length = 0;
    marks.messages.length = 0;
    return ms;
  });
}

test('the vocal rider on a 4-minute vocal; a 16-clip, 32-bar bounce', async ({ page }) => {
  test.setTimeout(30 * 60_000);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-rider-bench-'));
  const host = await startHost([], homeEnv(root));
  try {
    await openEditor(page, host.url);

    // The rider.
    const [vocal] = await addSongs(page, 1, VOCAL_SECONDS);
    await page.evaluate(
      ({ id, seconds }) => {
        const w = globalThis.wavelorn;
        w.edit({ tracks: true, clips: true, selection: true }, () => {
          w.state.tracks = [w.makeTrack()];
          w.state.clips = [
            {
              id: 'v1',
              trackId: w.state.tracks[0]!.id,
              sourceId: id,
              startBeat: 0,
              offset: 0,
              length: seconds,
              gain: 1,
            },
          ];
          w.editor.selection.add('v1');
        });
      },
      { id: vocal!, seconds: VOCAL_SECONDS },
    );
    await timeFromClickToMessage(page, 'Vocal rider');
    const rider: number[] = [];
    let points = 0;
    for (let run = 0; run < RUNS; run++) {
      await chooseFromMenubar(page, 'Vocal', 'Rider (steady level)', 'Medium (±6 dB)');
      rider.push(await lastDuration(page));
      points = await page.evaluate(() => globalThis.wavelorn.state.clips[0]!.gainPts?.length ?? 0);
      await page.keyboard.press('Control+z');
    }

    // The bounce: 4 tracks of 4 clips of 8 bars (16 s at 120 BPM) each, one song per track.
    const songs = await addSongs(page, 4, 20);
    await page.evaluate((songs) => {
      const w = globalThis.wavelorn;
      w.edit({ tracks: true, clips: true, selection: true }, () => {
        w.state.tracks = songs.map(() => w.makeTrack());
        w.state.clips = songs.flatMap((id, row) =>
          [0, 1, 2, 3].map((k) => ({
            ...{ id: `b${row}-${k}`, trackId: w.state.tracks[row]!.id, sourceId: id },
            ...{ startBeat: 32 * k, offset: row, length: 16, gain: 0.5 },
          })),
        );
        w.editor.selection.clear();
        for (const c of w.state.clips) w.editor.selection.add(c.id);
      });
    }, songs);
    await timeFromClickToMessage(page, 'Bounced');
    const bounce: number[] = [];
    for (let run = 0; run < 3; run++) {
      await chooseFromMenubar(page, 'Clip', 'Bounce selection to a new clip');
      bounce.push(await lastDuration(page));
      // Back to the 16 clips, all selected.
      await page.keyboard.press('Control+z');
      await page.keyboard.press('Control+a');
    }

    // The offline render of the same 32 bars through the whole mix, for the share the render has.
    const renderMs = await page.evaluate(async () => {
      const w = globalThis.wavelorn;
      const start = performance.now();
      await w.playback.renderMix(w.output.audio().sampleRate, 0, 128);
      return performance.now() - start;
    });

    const figures = {
      loadAverage: os.loadavg().map((l) => +l.toFixed(2)),
      rider: { vocalSeconds: VOCAL_SECONDS, points, runs: RUNS, medianMs: median(rider), maxMs: Math.max(...rider) },
      bounce: {
        clips: 16,
        bars: 32,
        seconds: 64,
        runs: 3,
        medianMs: median(bounce),
        maxMs: Math.max(...bounce),
        renderMs,
      },
    };
    console.log(JSON.stringify(figures, null, 2));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'rider-bounce.json'), JSON.stringify(figures, null, 2));
  } finally {
    await stopHost(host);
    fs.rmSync(root, { recursive: true, force: true });
  }
});
