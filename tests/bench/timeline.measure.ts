// What the timeline costs in this machine's Chromium, against a display frame of 16.7 ms, on a
// project of 50 tracks and 400 clips (waveform peaks of ten 30 s songs, fades and gain points on
// some clips, automation shown on a few tracks):
//   - one repaint of lanes, ruler and clock at 1.5, 24, 150 and 600 px a beat, stopped and
//     playing, at device scale 1 and 2, with the JS heap and the surfaces' backing memory;
//   - one mouse move of a box selection over all 400 clips, and of a snapped move of 100 clips,
//     each with the repaint and the properties panel's rebuild that follow it.
// A drag is begun with the real mouse; its moves are pointer events dispatched in the page, so
// the time is the page's own, not the round trip to the browser. Figures go to the console and
// to $WAVELORN_BUILD_DIR/bench/timeline.json; they are not checked.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';

import { openBigProject, spread, TRACKS } from './bigProject';
import { test } from '../e2e/host';

const FRAMES = 40;
const MOVES = 30;
const FRAME_MS = 16.7;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

/** Automation shown on every tenth track. */
const TRACK_FIELDS = Array.from({ length: TRACKS }, (_, t) =>
  t % 10 === 0
    ? {
        envShow: 'volume' as const,
        env: {
          volume: [
            { beat: 0, v: 0.5 },
            { beat: 64, v: 1.2 },
          ],
        },
      }
    : {},
);

/** Repaints `FRAMES` times; the time of each and the memory after. */
function repaints(page: Page, ppb: number) {
  return page.evaluate(
    ({ ppb, frames }) => {
      const w = globalThis.wavelorn;
      w.editor.pxPerBeat = ppb;
      w.editor.scrollX = 0;
      const times: number[] = [];
      for (let i = 0; i < frames; i++) {
        const t0 = performance.now();
        w.timeline.repaintNow();
        times.push(performance.now() - t0);
      }
      const surfaces = ['timeline', 'ruler'].reduce((sum, id) => {
        const c = document.getElementById(id) as HTMLCanvasElement;
        return sum + c.width * c.height * 4;
      }, 0);
      const heap = (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? NaN;
      return { times, surfaces, heap };
    },
    { ppb, frames: FRAMES },
  );
}

/** Window point of lane pixel (x, y). */
async function lanePoint(page: Page, x: number, y: number) {
  const box = (await page.locator('#timeline').boundingBox())!;
  return { x: box.x + x, y: box.y + y };
}

/** Presses the real mouse at lane (x, y), then times `MOVES` moves dispatched in the page along dx, dy. */
async function timedMoves(page: Page, x: number, y: number, dx: number, dy: number): Promise<number[]> {
  const a = await lanePoint(page, x, y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  const times = await page.evaluate(
    ({ a, dx, dy, moves }) => {
      const w = globalThis.wavelorn;
      const target = document.getElementById('timeline')!;
      const times: number[] = [];
      for (let i = 1; i <= moves; i++) {
        const t0 = performance.now();
        target.dispatchEvent(
          new PointerEvent('pointermove', {
            bubbles: true,
            buttons: 1,
            pointerId: 1,
            clientX: a.x + (dx * i) / moves,
            clientY: a.y + (dy * i) / moves,
          }),
        );
        w.timeline.repaintNow();
        times.push(performance.now() - t0);
      }
      return times;
    },
    { a, dx, dy, moves: MOVES },
  );
  await page.mouse.up();
  return times;
}

test('timeline frame cost and mouse moves, 50 tracks and 400 clips', async ({ browser, host }) => {
  const report: Record<string, unknown> = {};
  const line = (name: string, values: number[], extra = '') => {
    const { median, p95 } = spread(values);
    console.log(
      `  ${name.padEnd(44)} median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms (frame ${FRAME_MS} ms)${extra}`,
    );
    report[name] = { median, p95 };
  };
  for (const scale of [1, 2]) {
    const context = await browser.newContext({ deviceScaleFactor: scale, viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();
    await openBigProject(page, host.url, {
      sampleRate: 22050,
      songBpm: Array.from({ length: 10 }, () => null),
      peaks: true,
      tracks: TRACK_FIELDS,
      clips: true,
    });
    console.log(`== Repaint at device scale ${scale}`);
    for (const playing of [false, true]) {
      if (playing) await page.evaluate(() => globalThis.wavelorn.playback.startPlay());
      for (const ppb of [1.5, 24, 150, 600]) {
        const r = await repaints(page, ppb);
        line(
          `${ppb} px/beat, ${playing ? 'playing' : 'stopped'}`,
          r.times,
          `; heap ${(r.heap / 2 ** 20).toFixed(1)} MB, surfaces ${(r.surfaces / 2 ** 20).toFixed(1)} MB`,
        );
      }
      if (playing) await page.evaluate(() => globalThis.wavelorn.playback.pause());
    }
    if (scale === 1) {
      console.log('== One mouse move, with the repaint and the properties panel after it');
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        w.editor.pxPerBeat = 1.5;
        w.editor.scrollX = 0;
        w.editor.scrollY = 0;
        w.afterEdit({ view: true });
      });
      // From empty space right of every clip to the top left: the box ends over every clip of the
      // lanes in view; each move looks at all 400.
      const box = await timedMoves(page, 1000, 5, -995, 850);
      const boxed = await page.evaluate(() => globalThis.wavelorn.editor.selection.size);
      line(`box selection among 400 clips (${boxed} in the box at the end)`, box);
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        w.editor.pxPerBeat = 24;
        w.editor.snapMode = 'beat';
        w.editor.selection.clear();
        for (const c of w.state.clips.slice(0, 100)) w.editor.selection.add(c.id);
        w.afterEdit({ selection: true, view: true });
      });
      line('snapped move of 100 clips', await timedMoves(page, 20, 60, 400, 0));
    }
    await context.close();
  }
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'timeline.json'), JSON.stringify(report, null, 2));
});
