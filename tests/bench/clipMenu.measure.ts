// What opening a clip's context menu costs on a large project: 2000 clips on 50 tracks, 200 of
// them selected, the menu opened with a real right-click on a selected clip. Timed in the page:
// from the right-click event to its handling done (the menu built and shown, the selection's
// refresh announced) and to the next display frame (the refresh painted). Figures go to the
// console and to $WAVELORN_BUILD_DIR/bench/clip-menu.json.
import fs from 'node:fs';
import path from 'node:path';

import { openEditor } from '../e2e/editorPage';
import { startHost, stopHost, test } from '../e2e/host';
import { addClips } from '../e2e/menuPage';

const TRACKS = 50;
const CLIPS_PER_TRACK = 40;
const SELECTED = 200;
const OPENINGS = 30;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

test('opening the clip menu: 2000 clips, 200 selected', async ({ page }) => {
  const host = await startHost();
  try {
    await openEditor(page, host.url);
    const specs = Array.from({ length: TRACKS * CLIPS_PER_TRACK }, (_, i) => ({
      row: Math.floor(i / CLIPS_PER_TRACK),
      start: (i % CLIPS_PER_TRACK) * 8,
      length: 2,
    }));
    const ids = await addClips(page, specs);
    await page.evaluate(
      (selected) => {
        const { editor } = globalThis.wavelorn;
        for (const id of selected) editor.selection.add(id);
      },
      ids.slice(0, SELECTED),
    );
    // The first clip of the first track is selected: its menu keeps the selection as it is.
    await page.evaluate(() => {
      const timings: Array<{ handled: number; painted: number }> = [];
      let start = 0;
      addEventListener('contextmenu', () => (start = performance.now()), true);
      addEventListener('contextmenu', () => {
        const handled = performance.now() - start;
        requestAnimationFrame(() => timings.push({ handled, painted: performance.now() - start }));
      });
      Object.assign(globalThis, { clipMenuTimings: timings });
    });
    const box = (await page.locator('#timeline').boundingBox())!;
    const px = await page.evaluate(() => globalThis.wavelorn.editor.pxPerBeat);
    for (let i = 0; i < OPENINGS; i++) {
      await page.mouse.click(box.x + 2 * px, box.y + 40, { button: 'right' });
      // A press outside the menu closes it and leaves the selection as it is.
      await page.locator('#rulerCorner').click();
    }
    const timings = await page.evaluate(
      () => (globalThis as unknown as { clipMenuTimings: Array<{ handled: number; painted: number }> }).clipMenuTimings,
    );
    const selected = await page.evaluate(() => globalThis.wavelorn.editor.selection.size);
    const handled = timings.map((t) => t.handled);
    const painted = timings.map((t) => t.painted);
    const figures = {
      clips: specs.length,
      selectedBefore: SELECTED,
      openings: timings.length,
      handledMedianMs: median(handled),
      handledMaxMs: Math.max(...handled),
      paintedMedianMs: median(painted),
      paintedMaxMs: Math.max(...painted),
      selectedAfter: selected,
    };
    console.log(JSON.stringify(figures, null, 2));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'clip-menu.json'), JSON.stringify(figures, null, 2));
  } finally {
    await stopHost(host);
  }
});
