// The toolbar in a window 1400 px wide: every control in view, in its order, its text on one line,
// also with a long status; read from the running editor's layout.
import type { Page } from '@playwright/test';

import { openEditor } from './editorPage';
import { expect, test } from './host';

interface Box {
  readonly name: string;
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
  /** The text needs more room than the control has. */
  readonly cut: boolean;
}

/** The toolbar's box and its controls' boxes, in document order. */
function layout(page: Page) {
  return page.evaluate(() => {
    const bar = document.getElementById('toolbar')!;
    const controls = [...bar.querySelectorAll<HTMLElement>('button, select, input, .product, .proj-name, .clock')];
    const boxes = controls
      .filter((el) => el.getClientRects().length > 0)
      .map((el) => {
        const r = el.getBoundingClientRect();
        const name = el.id || el.textContent?.trim() || el.className;
        const cut = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1;
        return { name, left: r.left, right: r.right, top: r.top, bottom: r.bottom, cut };
      });
    const r = bar.getBoundingClientRect();
    return { bar: { height: r.height, overflow: bar.scrollWidth - bar.clientWidth }, boxes };
  });
}

/** Pairs of neighbours where the second comes before the first on screen (left of it on its line, or above). */
function outOfOrder(boxes: readonly Box[]): string[] {
  const wrong: string[] = [];
  for (let i = 1; i < boxes.length; i++) {
    const [a, b] = [boxes[i - 1]!, boxes[i]!];
    const sameLine = b.top < a.bottom && a.top < b.bottom;
    if (sameLine ? b.left < a.right - 1 : b.top < a.top) wrong.push(`${a.name} → ${b.name}`);
  }
  return wrong;
}

test('at 1400 px the toolbar shows every control in its order, on at most two lines', async ({ page, host }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await openEditor(page, host.url);
  for (const status of ['', 'Detecting tempo and key 12/480… · Stretching Intro.mp3 to 128 BPM (pitch kept)…']) {
    await page.locator('#status').evaluate((el, text) => (el.textContent = text), status);
    const { bar, boxes } = await layout(page);
    expect(bar.overflow).toBe(0);
    expect(boxes.filter((b) => b.left < 0 || b.right > 1400).map((b) => b.name)).toEqual([]);
    expect(boxes.filter((b) => b.cut).map((b) => b.name)).toEqual([]);
    expect(outOfOrder(boxes)).toEqual([]);
    // Two lines of 28 px controls and their padding: the arranger keeps its room.
    expect(bar.height).toBeLessThan(84);
    // Everything the bar holds, from the product name to the help button.
    expect(boxes[0]!.name).toBe('Wavelorn');
    expect(boxes.map((b) => b.name)).toEqual(expect.arrayContaining(['btnNew', 'btnExport', 'snapSelect', 'bpmInput']));
    expect(boxes.at(-1)!.name).toBe('btnHelp');
  }
});
