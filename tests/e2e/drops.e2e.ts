// Songs dropped on the lanes of the running editor: audio files from the desktop (real files on
// disk, dropped through the browser's own drag events) and a library row dragged with the mouse,
// its ghost held over the lanes. State is read through the page's test hook.
import type { Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, test } from './host';
import { painted } from './timelineProject';
import type {} from '../../page/src/testHook';

test.use({ viewport: { width: 1400, height: 900 } });

let desk = '';

test.beforeAll(() => {
  desk = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-drops-e2e-'));
  // Plain tones: no beats to find, so each is placed where it is dropped, at its own length.
  for (const [name, seconds] of [
    ['Low.wav', 2],
    ['High.wav', 3],
  ] as const) {
    const args = ['-v', 'error', '-y', '-f', 'lavfi', '-i', `sine=f=330:d=${seconds}`, '-ac', '2'];
    execFileSync('ffmpeg', [...args, path.join(desk, name)]);
  }
  // A WAV in name only.
  fs.writeFileSync(path.join(desk, 'Broken.wav'), 'RIFF but no audio'.repeat(40));
});

test.afterAll(() => fs.rmSync(desk, { recursive: true, force: true }));

async function open(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await painted(page);
}

/** Window point of lane pixel (x, y). */
async function lanePoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const box = (await page.locator('#timeline').boundingBox())!;
  return { x: box.x + x, y: box.y + y };
}

/** Drags the files in `desk` named by `names` in from the desktop and lets them go at `at`. */
async function dropFiles(page: Page, at: { x: number; y: number }, names: string[]): Promise<void> {
  const cdp = await page.context().newCDPSession(page);
  const data = { items: [], files: names.map((name) => path.join(desk, name)), dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'] as const) {
    await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  }
  await cdp.detach();
}

const placed = (page: Page) =>
  page.evaluate(() => {
    const w = globalThis.wavelorn;
    return w.state.clips.map((c) => ({
      song: w.editor.sources.get(c.sourceId)!.name,
      start: Math.round(c.startBeat * 1000) / 1000,
      row: w.state.tracks.findIndex((t) => t.id === c.trackId),
    }));
  });

test('files dropped from the desktop land where they are let go, each on the row below the last; one that cannot be read says so and the others are still placed', async ({
  page,
  host,
}) => {
  await open(page, host.url);
  const tracks = await page.evaluate(() => globalThis.wavelorn.state.tracks.length);
  // At 24 px a beat and 104 px a row: beat 4.3, which the grid of whole beats snaps to 4, row 0.
  await dropFiles(page, await lanePoint(page, 4.3 * 24, 50), ['Low.wav', 'Broken.wav', 'High.wav']);
  await expect.poll(() => placed(page)).toHaveLength(2);
  await expect(page.locator('#toast')).toHaveText('Could not read Broken.wav');
  expect(await placed(page)).toEqual([
    { song: 'Low.wav', start: 4, row: 0 },
    { song: 'High.wav', start: 4, row: 1 },
  ]);
  expect(await page.evaluate(() => globalThis.wavelorn.state.tracks.length)).toBe(Math.max(tracks, 2));
  // All three joined the library, the unreadable one too; the ghost is gone.
  expect(
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      return { library: w.library.libOrder.length, ghost: w.timeline.view.dropGhost };
    }),
  ).toEqual({ library: 3, ghost: null });

  // A drop beside the lanes places nothing and never opens the file in place of the editor.
  const url = page.url();
  const beside = (await page.locator('#toolbar').boundingBox())!;
  await dropFiles(page, { x: beside.x + beside.width / 2, y: beside.y + beside.height / 2 }, ['High.wav']);
  await page.waitForTimeout(300);
  expect(page.url()).toBe(url);
  expect(await placed(page)).toHaveLength(2);
});

test('a library row dragged onto the lanes shows a ghost of its length and lands at the ghost', async ({
  page,
  host,
}) => {
  await open(page, host.url);
  await page.locator('#btnAddTrack').click();
  // The song joins the library as a person would add it: dropped on the list.
  const list = page.locator('.lib-table');
  const box = (await list.boundingBox())!;
  await dropFiles(page, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, ['High.wav']);
  const row = page.locator('.lib-row', { hasText: 'High' });
  // Its length is known once it has been read.
  await expect(row.locator('.lib-length')).not.toHaveText('');
  await expect(row.locator('.lib-length')).not.toHaveClass(/pending/);

  const from = (await row.locator('.lib-name').boundingBox())!;
  await page.mouse.move(from.x + 10, from.y + from.height / 2);
  await page.mouse.down();
  // Row 1, past the only track: a new track. Beat 10.4, 10 on the grid.
  const to = await lanePoint(page, 10.4 * 24, 104 + 50);
  await page.mouse.move(to.x, to.y, { steps: 8 });
  // Three seconds at 120 BPM.
  await expect
    .poll(() => page.evaluate(() => globalThis.wavelorn.timeline.view.dropGhost))
    .toEqual({ beat: 10, row: 1, beats: 6 });
  await painted(page);
  // The window as it is: a picture of the lanes alone would scroll them into view mid-drag.
  await test.info().attach('ghost', { body: await page.screenshot(), contentType: 'image/png' });
  // Drawn: the lane is tinted blue within the ghost's six beats (x 240 … 384), not past them.
  const [inside, past] = await page.evaluate(() => {
    const canvas = document.getElementById('timeline') as HTMLCanvasElement;
    const scale = canvas.width / canvas.clientWidth;
    return [300, 420].map((x) => [...canvas.getContext('2d')!.getImageData(x * scale, 150 * scale, 1, 1).data]);
  });
  expect(inside![2]! - past![2]!).toBeGreaterThan(20);
  expect(inside![0]! - past![0]!).toBeLessThan(inside![2]! - past![2]!);
  await page.mouse.up();

  await expect.poll(() => placed(page)).toEqual([{ song: 'High.wav', start: 10, row: 1 }]);
  const after = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    return { ghost: w.timeline.view.dropGhost, length: w.state.clips[0]!.length, track: w.state.tracks[1]!.name };
  });
  expect(after).toEqual({ ghost: null, length: 3, track: 'High' });
});
