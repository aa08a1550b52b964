// How quickly the library panel answers on a library of 20,000 analysed songs, in the running
// editor: a keystroke in the search field and a click on a sort heading, each timed from the
// input event to the display frame that shows the new list, against the 16.7 ms of one frame at
// 60 Hz; the same list drawn with a row for every song, as the anchor that drawing only the rows
// in view is measured against; one row refresh; and the page's element count after 1,000
// rebuilds. Figures go to the console and to $WAVELORN_BUILD_DIR/bench/library-panel.json.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';
import type {} from '../../page/src/testHook';

declare global {
  var inputTimes: { handled: number; painted: number }[];
  var watched: Set<string>;
}

const SONGS = 20_000;
const FRAME_MS = 1000 / 60;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

/** A library of analysed songs in 40 folders, with tempos, keys and lengths spread out. */
async function fillLibrary(page: Page): Promise<void> {
  await page.evaluate((count) => {
    const w = wavelorn;
    const ids: string[] = [];
    for (let i = 0; i < count; i++) {
      const name = `Song ${i} ${['Deep', 'Drums', 'Vocal', 'Dub'][i % 4]}.mp3`;
      const src = w.makeSource(new File([], name, { lastModified: 1 }), `Folder ${i % 40}/${name}`, 'Big');
      Object.assign(src, {
        analyzed: true,
        bpm: i % 97 === 0 ? null : 80 + ((i * 37) % 900) / 10,
        detectedBpm: 0,
        key: i % 53 === 0 ? null : { pc: (i * 7) % 12, mode: i % 3 ? 'minor' : 'major' },
        duration: 60 + ((i * 131) % 400),
      });
      ids.push(src.id);
    }
    w.library.libOrder = ids;
    w.library.label = `📂 Big — ${count} audio files`;
    w.libraryPanel.renderLibrary();
  }, SONGS);
}

/**
 * From now on records (once per element), for each event of the given type on `selector`, when the panel's own handler
 * had finished (a listener added after it runs after it) and when the next frame had been
 * painted (a task queued from that frame's animation callback runs after its paint), both in
 * milliseconds after the event's time stamp.
 */
async function watchInputs(page: Page, selector: string, type: string): Promise<void> {
  await page.evaluate(
    ({ selector, type }) => {
      globalThis.inputTimes = [];
      globalThis.watched ??= new Set();
      if (watched.has(selector)) return;
      watched.add(selector);
      document.querySelector(selector)!.addEventListener(type, (event) => {
        const handled = performance.now() - event.timeStamp;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => inputTimes.push({ handled, painted: performance.now() - event.timeStamp });
          channel.port2.postMessage(null);
        });
      });
    },
    { selector, type },
  );
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
};

function summary(times: { handled: number; painted: number }[]) {
  return {
    events: times.length,
    handledMedianMs: median(times.map((t) => t.handled)),
    paintedMedianMs: median(times.map((t) => t.painted)),
    paintedWorstMs: Math.max(...times.map((t) => t.painted)),
    framesMedian: median(times.map((t) => t.painted)) / FRAME_MS,
  };
}

async function settle(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
}

async function typing(page: Page, sortedBy: string | null) {
  const search = page.getByPlaceholder('Search tracks…');
  const times = [];
  for (let round = 0; round < 5; round++) {
    await search.fill('');
    await settle(page);
    await watchInputs(page, '.lib-search', 'input');
    // From every song ("s" is in all of them) down to a few.
    for (const key of 'song 12') {
      await page.keyboard.press(key === ' ' ? 'Space' : key);
      await settle(page);
    }
    times.push(...(await page.evaluate(() => inputTimes)));
  }
  await search.fill('');
  return { case: `keystroke in the search field${sortedBy ? `, sorted by ${sortedBy}` : ''}`, ...summary(times) };
}

async function sortClicks(page: Page) {
  await watchInputs(page, '.lib-headings', 'click');
  const bpm = page.getByRole('button', { name: /^BPM/ });
  // Each round: ascending, descending, library order.
  for (let i = 0; i < 15; i++) {
    await bpm.click();
    await settle(page);
  }
  return {
    case: 'click on the BPM heading (ascending, descending, library order)',
    ...summary(await page.evaluate(() => inputTimes)),
  };
}

/** The anchor: the same rows made for all 20,000 songs at once, timed to the painted frame. */
async function everyRow(page: Page) {
  return page.evaluate(async () => {
    const host = document.querySelector('.lib-rows')!;
    const times: number[] = [];
    for (let round = 0; round < 3; round++) {
      const start = performance.now();
      const holder = document.createElement('div');
      wavelorn.libraryPanel.shownIds().forEach((id, i) => {
        const src = wavelorn.editor.sources.get(id)!;
        const row = document.createElement('div');
        row.className = 'lib-row lib-columns';
        row.style.top = `${i * 24}px`;
        const play = document.createElement('button');
        play.className = 'lib-play';
        play.textContent = '▶';
        const texts = [src.name, src.path, '8A', String(src.bpm ?? '?'), '3:05'];
        row.append(
          play,
          ...['lib-name', 'lib-folder', 'lib-key', 'lib-bpm', 'lib-length'].map((className, c) => {
            const cell = document.createElement('span');
            cell.className = className;
            cell.textContent = texts[c]!;
            return cell;
          }),
        );
        holder.append(row);
      });
      host.append(holder);
      await new Promise<void>((resolve) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve();
          channel.port2.postMessage(null);
        }),
      );
      times.push(performance.now() - start);
      holder.remove();
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    times.sort((a, b) => a - b);
    return { case: 'anchor: a row for every song, built and painted', events: 3, paintedMedianMs: times[1]! };
  });
}

async function rowRefresh(page: Page) {
  return page.evaluate(() => {
    const panel = wavelorn.libraryPanel;
    const drawn = panel.drawnIds().map((id) => wavelorn.editor.sources.get(id)!);
    const rounds = 200;
    const start = performance.now();
    for (let r = 0; r < rounds; r++) for (const src of drawn) panel.updateLibRow(src);
    const each = (performance.now() - start) / (rounds * drawn.length);
    return { case: 'one row refresh (updateLibRow of a drawn row)', drawnRows: drawn.length, eachMs: each };
  });
}

async function rebuilds(page: Page) {
  const cdp = await page.context().newCDPSession(page);
  const counters = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { nodes, jsEventListeners } = (await cdp.send('Memory.getDOMCounters')) as {
      nodes: number;
      jsEventListeners: number;
    };
    const inDocument = await page.evaluate(() => document.getElementsByTagName('*').length);
    return { nodes, jsEventListeners, inDocument };
  };
  const before = await counters();
  const ms = await page.evaluate(() => {
    const start = performance.now();
    for (let i = 0; i < 1000; i++) wavelorn.libraryPanel.renderLibrary();
    return (performance.now() - start) / 1000;
  });
  const after = await counters();
  return { case: '1,000 rebuilds of the whole list', rebuildMs: ms, before, after };
}

test('the library panel on a library of 20,000 songs', async ({ page }) => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-library-panel-bench-'));
  const host = await startHost([], homeEnv(home));
  try {
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.goto(host.url);
    await page.locator('#projName').waitFor();
    await fillLibrary(page);
    await settle(page);
    const drawnRows = await page.evaluate(() => wavelorn.libraryPanel.drawnIds().length);

    const results: object[] = [];
    results.push(await typing(page, null));
    results.push(await sortClicks(page));
    await page.getByRole('button', { name: /^BPM/ }).click();
    results.push(await typing(page, 'BPM'));
    await page.getByRole('button', { name: /^BPM/ }).click();
    await page.getByRole('button', { name: /^BPM/ }).click();
    await settle(page);
    results.push(await rowRefresh(page));
    // Before the anchor, whose 20,000 rows would still be counted among the page's elements.
    results.push(await rebuilds(page));
    results.push(await everyRow(page));

    const report = { songs: SONGS, frameMs: FRAME_MS, drawnRows, results };
    console.log(JSON.stringify(report, null, 1));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'library-panel.json'), JSON.stringify(report, null, 1));
  } finally {
    host.process.kill('SIGTERM');
    fs.rmSync(home, { recursive: true, force: true });
  }
});
