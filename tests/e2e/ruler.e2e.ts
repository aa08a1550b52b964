// The ruler with the real mouse and keys: flags moved, clicked and edited, the playhead and loop.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { layOut, painted } from './timelineProject';

test.use({ viewport: { width: 1200, height: 900 } });

async function open(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await layOut(page, {
    songs: [{ name: 'Groove.wav', seconds: 4 }],
    tracks: [{}],
    clips: [{ track: 0, song: 0 }],
    markers: [{ beat: 16, name: 'Verse' }],
  });
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.edit({ tempo: true }, () => {
      w.state.tempos = [{ id: 'tm1', beat: 8, bpm: 100 }];
    });
    w.clearUndo();
  });
  await painted(page);
}

/** Window coordinates of ruler pixel (x, y); the flag rows are y 0 … 16 (markers) and 16 … 32 (tempo). */
async function rulerPoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const box = (await page.locator('#ruler').boundingBox())!;
  return { x: box.x + x, y: box.y + y };
}

async function clickAt(page: Page, x: number, y: number): Promise<void> {
  const p = await rulerPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

const playhead = (page: Page) => page.evaluate(() => globalThis.wavelorn.editor.playhead);

test('a marker click moves the playhead there, a tempo flag click does not; below the flags a click seeks and a drag loops', async ({
  page,
  host,
}) => {
  await open(page, host.url);
  await clickAt(page, 16 * 24 + 6, 8);
  expect(await playhead(page)).toBe(16);
  await clickAt(page, 8 * 24 + 6, 24);
  expect(await playhead(page)).toBe(16);
  await clickAt(page, 4 * 24 + 3, 50);
  expect(await playhead(page)).toBe(4);
  const a = await rulerPoint(page, 2 * 24, 50);
  const b = await rulerPoint(page, 6 * 24, 50);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
  expect(await page.evaluate(() => globalThis.wavelorn.editor.loop)).toEqual({ on: true, start: 2, end: 6 });
  expect(await playhead(page)).toBe(2);
  expect(await page.evaluate(() => globalThis.wavelorn.canUndo())).toBe(false);
});

test('with snap on Bar a tempo change dragged left stops at beat 4, in one undo step', async ({ page, host }) => {
  await open(page, host.url);
  await page.evaluate(() => (globalThis.wavelorn.editor.snapMode = 'bar'));
  const a = await rulerPoint(page, 8 * 24 + 6, 24);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x - 300, a.y, { steps: 6 });
  await page.mouse.up();
  const tempos = () => page.evaluate(() => globalThis.wavelorn.state.tempos.map((m) => [m.beat, m.bpm]));
  expect(await tempos()).toEqual([[4, 100]]);
  await page.evaluate(() => globalThis.wavelorn.undo());
  expect(await tempos()).toEqual([[8, 100]]);
});

test('the flag editor saves on Enter, and once cancelled with Escape saves nothing when it loses focus', async ({
  page,
  host,
}) => {
  await open(page, host.url);
  const marker = await rulerPoint(page, 16 * 24 + 6, 8);
  const editor = page.locator('input.flag-editor');
  const name = () => page.evaluate(() => globalThis.wavelorn.state.markers[0]!.name);

  await page.mouse.dblclick(marker.x, marker.y);
  await expect(editor).toBeFocused();
  await page.keyboard.type('Chorus');
  await page.keyboard.press('Escape');
  await expect(editor).toHaveCount(0);
  await page.mouse.click(marker.x + 300, marker.y + 300);
  expect(await name()).toBe('Verse');
  expect(await page.evaluate(() => globalThis.wavelorn.canUndo())).toBe(false);

  await page.mouse.dblclick(marker.x, marker.y);
  await page.keyboard.type('  Chorus ');
  await page.keyboard.press('Enter');
  expect(await name()).toBe('Chorus');

  // The tempo row: 500 is stored as 300.
  const tempo = await rulerPoint(page, 8 * 24 + 6, 24);
  await page.mouse.dblclick(tempo.x, tempo.y);
  await page.keyboard.press('Control+A');
  await page.keyboard.type('500');
  await page.keyboard.press('Enter');
  expect(await page.evaluate(() => globalThis.wavelorn.state.tempos[0]!.bpm)).toBe(300);
});
