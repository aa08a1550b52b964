import type { Page } from '@playwright/test';

import { openEditor } from './editorPage';
import { expect, test } from './host';
import type { TestHook } from '../../page/src/testHook';

test.describe('the message toast', () => {
  test.beforeEach(async ({ page, host }) => {
    await page.clock.install({ time: new Date('2030-01-01T10:00:00') });
    await openEditor(page, host.url);
    // From here on page time moves only when the test says so.
    await page.clock.pauseAt(new Date('2030-01-01T10:00:10'));
  });

  test('stays 45 ms a character, at least 2.6 s and at most 10 s', async ({ page }) => {
    const toast = page.locator('#toast');
    const cases: Array<[number, number]> = [
      [10, 2600],
      [100, 4500],
      [300, 10000],
    ];
    for (const [characters, shownMs] of cases) {
      const message = 'x'.repeat(characters);
      await page.evaluate((text) => wavelorn.messages.showToast(text), message);
      await expect(toast).toBeVisible();
      await expect(toast).toHaveText(message);
      await page.clock.runFor(shownMs - 1);
      await expect(toast, `${characters} characters`).toBeVisible();
      await page.clock.runFor(2);
      await expect(toast, `${characters} characters`).toBeHidden();
    }
  });

  test('is replaced by the next message, which restarts the timer', async ({ page }) => {
    const toast = page.locator('#toast');
    await page.evaluate(() => wavelorn.messages.showToast('First one'));
    await page.clock.runFor(2000);
    await page.evaluate(() => wavelorn.messages.showToast('Second one'));
    await expect(toast).toHaveText('Second one');
    await expect(page.getByText('First one')).toHaveCount(0);
    // The first message's timer would have ended here.
    await page.clock.runFor(2000);
    await expect(toast).toBeVisible();
    await page.clock.runFor(601);
    await expect(toast).toBeHidden();
  });

  test('stays for a given duration instead', async ({ page }) => {
    await page.evaluate(() => wavelorn.messages.showToast('Saved', 800));
    await page.clock.runFor(799);
    await expect(page.locator('#toast')).toBeVisible();
    await page.clock.runFor(2);
    await expect(page.locator('#toast')).toBeHidden();
  });
});

test.describe('the status line', () => {
  test('keeps parts in first-set order, replaces a part in place and removes it with an empty text', async ({
    page,
    host,
  }) => {
    await openEditor(page, host.url);
    const status = page.locator('#status');
    const steps: Array<[Parameters<TestHook['messages']['showStatus']>, string]> = [
      [['scan', 'Scanning 3 files'], 'Scanning 3 files'],
      [['stems', 'Stems 10%'], 'Scanning 3 files · Stems 10%'],
      [['scan', 'Scanning 4 files'], 'Scanning 4 files · Stems 10%'],
      [['load', 'Loading song.mp3'], 'Scanning 4 files · Stems 10% · Loading song.mp3'],
      [['stems', ''], 'Scanning 4 files · Loading song.mp3'],
      [['scan', ''], 'Loading song.mp3'],
      [['load', ''], ''],
    ];
    for (const [[key, text], shown] of steps) {
      await page.evaluate(([k, t]) => wavelorn.messages.showStatus(k, t), [key, text] as const);
      await expect(status, `after ${key} = "${text}"`).toHaveText(shown);
    }
  });

  test('is cut with an ellipsis at 340 px', async ({ page, host }) => {
    // Wide enough for the toolbar's line to have room for the whole of it; narrower, it gets what
    // its line has left.
    await page.setViewportSize({ width: 1600, height: 800 });
    await openEditor(page, host.url);
    await page.evaluate(() => wavelorn.messages.showStatus('stretch', 'Stretching a very long song name '.repeat(8)));
    const box = await page.locator('#status').evaluate((el) => ({
      width: el.getBoundingClientRect().width,
      cut: el.scrollWidth > el.clientWidth,
      overflow: getComputedStyle(el).textOverflow,
    }));
    expect(box).toEqual({ width: 340, cut: true, overflow: 'ellipsis' });
  });
});

test.describe('menus', () => {
  test.use({ viewport: { width: 800, height: 600 } });

  // Records what ran in the page, so a test can see which item's action was taken.
  async function showSampleMenu(page: Page, x: number, y: number): Promise<void> {
    await page.evaluate(
      ([left, top]) => {
        const ran: string[] = ((globalThis as unknown as { ran: string[] }).ran = []);
        wavelorn.messages.showMenu(left, top, [
          { label: 'Cut', key: 'Ctrl+X', run: () => ran.push('cut') },
          { label: 'Snap', checked: true, run: () => ran.push('snap') },
          { label: 'Paste', disabled: true, run: () => ran.push('paste') },
          wavelorn.messages.SEPARATOR,
          {
            label: 'Vocal',
            sub: [
              { label: 'Preset', sub: [{ label: 'Radio', run: () => ran.push('radio') }] },
              { label: 'Off', run: () => ran.push('off') },
            ],
          },
        ]);
      },
      [x, y] as const,
    );
  }
  const ran = (page: Page) => page.evaluate(() => (globalThis as unknown as { ran: string[] }).ran);
  const level = (page: Page, n: number) => page.locator(`.menu[data-level="${n}"]`);

  test('shows items with hints, checks and submenu arrows, kept 4 px inside the window', async ({ page, host }) => {
    await openEditor(page, host.url);
    await showSampleMenu(page, 790, 590);
    const menu = level(page, 0);
    await expect(menu.locator('.menu-item')).toHaveText(['CutCtrl+X', 'Snap ✓', 'Paste', 'Vocal▸']);
    const box = (await menu.boundingBox())!;
    expect(box.width).toBeGreaterThanOrEqual(200);
    expect(box.x + box.width).toBeCloseTo(796, 0);
    expect(box.y + box.height).toBeCloseTo(596, 0);
  });

  test('opens a submenu to the right when it fits, else to the left of its item', async ({ page, host }) => {
    await openEditor(page, host.url);
    for (const [x, side] of [
      [20, 'right'],
      [560, 'left'],
    ] as const) {
      await showSampleMenu(page, x, 40);
      const vocal = level(page, 0).locator('.menu-item', { hasText: 'Vocal' });
      await vocal.hover();
      const item = (await vocal.boundingBox())!;
      const sub = (await level(page, 1).boundingBox())!;
      if (side === 'right') expect(sub.x).toBeCloseTo(item.x + item.width + 2, 0);
      else expect(sub.x + sub.width).toBeCloseTo(item.x - 2, 0);
      expect(sub.y).toBeCloseTo(item.y - 4, 0);
      expect(sub.x).toBeGreaterThanOrEqual(4);
      expect(sub.x + sub.width).toBeLessThanOrEqual(796);
    }
  });

  test('runs a clicked item after hiding every level; disabled items and outside presses run nothing', async ({
    page,
    host,
  }) => {
    await openEditor(page, host.url);
    await showSampleMenu(page, 100, 100);
    await level(page, 0).getByText('Paste').click();
    await expect(level(page, 0)).toBeVisible();

    await level(page, 0).getByText('Vocal').hover();
    await level(page, 1).getByText('Preset').hover();
    await expect(level(page, 2)).toBeVisible();
    // Hovering a plain item closes the deeper levels.
    await level(page, 1).getByText('Off').hover();
    await expect(level(page, 2)).toBeHidden();
    await level(page, 1).getByText('Preset').hover();
    await level(page, 2).getByText('Radio').click();
    for (const n of [0, 1, 2]) await expect(level(page, n)).toBeHidden();
    expect(await ran(page)).toEqual(['radio']);

    await showSampleMenu(page, 100, 100);
    await page.mouse.click(700, 500);
    await expect(level(page, 0)).toBeHidden();
    expect(await ran(page)).toEqual([]);

    // The levels are hidden before the action runs, so an action may open the next menu.
    await page.evaluate(() =>
      wavelorn.messages.showMenu(100, 100, [
        { label: 'Recent', run: () => wavelorn.messages.showMenu(300, 300, [{ label: 'song.kalvoren' }]) },
      ]),
    );
    await level(page, 0).getByText('Recent').click();
    await expect(level(page, 0).getByText('song.kalvoren')).toBeVisible();
  });

  test('scrolls a menu taller than the window inside it', async ({ page, host }) => {
    await openEditor(page, host.url);
    await page.evaluate(() => {
      const ran: string[] = ((globalThis as unknown as { ran: string[] }).ran = []);
      const items = Array.from({ length: 80 }, (_, i) => ({
        label: `Folder ${i + 1}`,
        run: () => ran.push(`${i + 1}`),
      }));
      wavelorn.messages.showMenu(300, 200, items);
    });
    const menu = level(page, 0);
    const box = (await menu.boundingBox())!;
    expect(box.y).toBeCloseTo(4, 0);
    expect(box.height).toBeCloseTo(592, 0);
    expect(await menu.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
    await menu.getByText('Folder 80').click();
    expect(await ran(page)).toEqual(['80']);
  });
});

test('the empty-timeline hint shows only while there are no clips', async ({ page, host }) => {
  await openEditor(page, host.url);
  const hint = page.getByText('Drag tracks from the library and drop them here');
  await expect(hint).toBeVisible();
  for (const [clips, visible] of [
    [1, false],
    [0, true],
  ] as const) {
    await page.evaluate((count) => {
      const w = globalThis.wavelorn;
      w.edit({ clips: true }, () => {
        w.state.clips = Array.from({ length: count }, (_, i) => ({
          id: `c${i}`,
          trackId: 't1',
          sourceId: 'song.wav',
          startBeat: 0,
          offset: 0,
          length: 4,
          gain: 1,
        }));
      });
    }, clips);
    await expect(hint, `${clips} clips`).toBeVisible({ visible });
  }
});
