// The lanes as the running editor draws them, probed pixel by pixel on its own canvas at device
// scale 1 and 2: waveforms as heard, reversed clips, fade handles, a short lane and the grid; the
// frame loop going quiet once the meters have fallen; and the fixture project opened from the
// program's command line, its group stripe kept through a save and a reopen.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, stopHost, test } from './host';
import { homeEnv } from './testHome';
import { layOut, painted, type ProjectLayout } from './timelineProject';

type Rgb = [number, number, number];

/** The timeline canvas at CSS pixels (x, y): the device pixel at the centre of each. */
function pixels(page: Page, points: Array<[number, number]>): Promise<Rgb[]> {
  return page.evaluate((points) => {
    const canvas = document.getElementById('timeline') as HTMLCanvasElement;
    const ctx = canvas.getContext('2d')!;
    const scale = canvas.width / canvas.clientWidth;
    return points.map(([x, y]) => {
      const d = ctx.getImageData(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale), 1, 1).data;
      return [d[0]!, d[1]!, d[2]!] as Rgb;
    });
  }, points);
}

/** Rows y0 … y1 − 1 of column x. */
function column(page: Page, x: number, y0: number, y1: number): Promise<Rgb[]> {
  return pixels(
    page,
    Array.from({ length: y1 - y0 }, (_, i): [number, number] => [x, y0 + i]),
  );
}

const BLUE = '#4fb3ff';
/** A pixel of the waveform (or a line over it) rather than the clip's body. */
const lit = ([, , b]: Rgb) => b > 200;

/** Opens the editor on a project with some clips selected, and attaches a picture of the lanes. */
async function show(page: Page, url: string, layout: ProjectLayout, selected: number[] = []): Promise<void> {
  await page.goto(url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await layOut(page, layout);
  await page.evaluate((selected) => {
    const w = globalThis.wavelorn;
    w.edit({ selection: true }, () => selected.forEach((i) => w.editor.selection.add(w.state.clips[i]!.id)));
  }, selected);
  await painted(page);
  await test.info().attach('lanes', { body: await page.locator('#laneWrap').screenshot(), contentType: 'image/png' });
}

for (const scale of [1, 2]) {
  test.describe(`drawn at device scale ${scale}`, () => {
    test.use({ deviceScaleFactor: scale, viewport: { width: 1200, height: 900 } });

    test("a reversed clip draws its waveform back to front and none of its file's beats", async ({ page, host }) => {
      // Four seconds at the project's tempo: beats 0 … 8, x 0 … 192.
      await show(
        page,
        host.url,
        {
          songs: [{ name: 'Rise.wav', seconds: 4, bpm: 120, shape: 'ramp' }],
          tracks: [{ color: BLUE }, { color: BLUE }],
          clips: [
            { track: 0, song: 0 },
            { track: 1, song: 0, reverse: true },
          ],
        },
        [0, 1],
      );
      expect(await page.evaluate(() => devicePixelRatio)).toBe(scale);
      // Waveform areas: rows 21 … 97 of each 104 px lane.
      const height = async (x: number, laneTop: number) =>
        (await column(page, x, laneTop + 21, laneTop + 98)).filter(lit).length;
      const forward = [await height(40, 0), await height(150, 0)];
      const reversed = [await height(191 - 40, 104), await height(191 - 150, 104)];
      expect(forward[1]! - forward[0]!).toBeGreaterThan(30);
      expect(Math.abs(reversed[0]! - forward[0]!)).toBeLessThanOrEqual(1);
      expect(Math.abs(reversed[1]! - forward[1]!)).toBeLessThanOrEqual(1);

      // The bar line of the file's beat 4, in the gap under the header strip.
      const [onForward, onReversed] = await pixels(page, [
        [96, 3 + 17],
        [96, 104 + 3 + 17],
      ]);
      expect(onForward![0]).toBeGreaterThan(200);
      expect(onForward![2]).toBeLessThan(150);
      expect(onReversed![2]).toBeGreaterThan(onReversed![0]!);
    });

    test('only clips wider than 16 px show their fade handles', async ({ page, host }) => {
      // A file played at its own speed, at 120 BPM and 24 px a beat: 1/48 s a pixel.
      const cases: Array<[width: number, handles: boolean]> = [
        [15, false],
        [17, true],
      ];
      await show(
        page,
        host.url,
        {
          songs: [{ name: 'Short.wav', seconds: 2 }],
          tracks: [{ color: BLUE }],
          clips: cases.map(([width], i) => ({ track: 0, song: 0, startBeat: 2 + 4 * i, length: width / 48 })),
        },
        cases.map((_, i) => i),
      );
      const probes = await pixels(
        page,
        cases.map((_, i) => [(2 + 4 * i) * 24 + 4, 3 + 6]),
      );
      cases.forEach(([width, handles], i) => {
        const white = probes[i]!.every((v) => v > 240);
        expect(white, `${width} px`).toBe(handles);
      });
    });

    test('a 48 px lane still draws a 21 px waveform', async ({ page, host }) => {
      await show(page, host.url, {
        songs: [{ name: 'Loud.wav', seconds: 2, shape: 'full' }],
        tracks: [{ color: BLUE }, { color: BLUE, height: 48 }],
        clips: [{ track: 1, song: 0 }],
      });
      // Lane 1 starts at 104: the header strip, 2 px of gap, 21 px of waveform, 4 px free.
      const rows = await column(page, 60, 104 + 19, 104 + 43);
      const litRows = rows.map((p, i) => (lit(p) ? 104 + 19 + i : null)).filter((y) => y !== null);
      expect(litRows).toEqual(Array.from({ length: 21 }, (_, i) => 104 + 21 + i));
    });

    test("a track colour that is not #rrggbb draws in the palette's colour for its row", async ({ page, host }) => {
      await show(page, host.url, {
        songs: [{ name: 'Song.wav', seconds: 4 }],
        tracks: [{ color: 'hsl(0, 100%, 50%)' }, { color: BLUE }],
        clips: [
          { track: 0, song: 0 },
          { track: 1, song: 0 },
        ],
      });
      // The header strips, right of the labels: the palette's first colour is the second track's.
      const [strange, blue] = await pixels(page, [
        [150, 3 + 8],
        [150, 104 + 3 + 8],
      ]);
      strange!.forEach((v, i) => expect(Math.abs(v - blue![i]!)).toBeLessThanOrEqual(2));
      expect(blue![2]).toBeGreaterThan(200);
    });

    test('grid lines stop at the bottom of the last track', async ({ page, host }) => {
      await show(page, host.url, {
        songs: [{ name: 'Song.wav', seconds: 2 }],
        tracks: [{}, { height: 48 }, {}],
        clips: [{ track: 0, song: 0 }],
      });
      // The bar line at beat 32 (x 768), and the lane beside it; the tracks end at 256.
      const [onLast, besideLast, onEmpty, besideEmpty] = await pixels(page, [
        [768, 240],
        [765, 240],
        [768, 300],
        [765, 300],
      ]);
      expect(onLast![0]! - besideLast![0]!).toBeGreaterThan(20);
      expect(onEmpty).toEqual(besideEmpty);
    });
  });
}

test('once playback stops and the meters have fallen to the floor, the frame loop steps no meter and paints nothing', async ({
  page,
  host,
}) => {
  await page.goto(host.url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await layOut(page, {
    songs: [{ name: 'Loud.wav', seconds: 4, shape: 'full' }],
    tracks: [{}],
    clips: [{ track: 0, song: 0 }],
  });
  await painted(page);
  const trackId = await page.evaluate(() => globalThis.wavelorn.state.tracks[0]!.id);
  const counts = () => page.evaluate(() => ({ ...globalThis.wavelorn.timeline.loopCounts }));
  const level = () => page.evaluate((id) => globalThis.wavelorn.meterLevel(id).db, trackId);

  await page.locator('#playBtn').click();
  await expect.poll(level).toBeGreaterThan(-6);
  await page.locator('#stopBtn').click();
  const stopped = await counts();
  // Down from full scale at 1.5 dB a frame, the hold line after 1.2 s at 1 dB a frame.
  await expect
    .poll(() => page.evaluate(() => globalThis.wavelorn.timeline.metersLive()), { timeout: 15_000 })
    .toBe(false);
  const quiet = await counts();
  expect(quiet.meterSteps - stopped.meterSteps, 'meters stepped while falling').toBeGreaterThan(30);
  expect(await level()).toBe(-60);

  await page.waitForTimeout(500);
  const later = await counts();
  expect(later.frames - quiet.frames, 'frames still run').toBeGreaterThan(5);
  expect(later.meterSteps).toBe(quiet.meterSteps);
  expect(later.repaints).toBe(quiet.repaints);
});

test('the fixture project opened from the command line shows its group stripe, the same after a save and a reopen', async ({
  page,
}) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-timeline-e2e-'));
  const project = path.join(root, 'Set/Timeline.kalvoren');
  fs.cpSync(path.resolve('tests/fixtures/timeline'), path.dirname(project), { recursive: true });
  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify([{ dialog: 'pick_open_file', answer: project }]));
  const served = await startHost(['--test-dialogs', script, project], homeEnv(root));
  try {
    await page.setViewportSize({ width: 1200, height: 900 });
    await page.goto(served.url);
    await expect(page.locator('#toast')).toHaveText('Opened "Timeline"');
    const shown = async () => {
      await page.waitForFunction(() => [...globalThis.wavelorn.editor.sources.values()].every((s) => s.peaks));
      await painted(page);
      await test.info().attach('window', { body: await page.screenshot(), contentType: 'image/png' });
      // The grouped clips at beat 16 (x 384) on the first two lanes (104 px each, a clip 3 px in
      // from either edge): the stripe, 3 px from 5 px above the clip's bottom; and the same height
      // of the ungrouped clip at beat 0.
      return {
        groups: await page.evaluate(() => globalThis.wavelorn.state.clips.map((c) => c.group ?? null)),
        pixels: await pixels(page, [
          [450, 97],
          [450, 104 + 97],
          [100, 97],
        ]),
      };
    };
    const opened = await shown();
    expect(opened.groups).toEqual([null, 'g40', 'g40', null, null]);
    const [stripe, stripeBelow, ungrouped] = opened.pixels;
    expect(stripeBelow).toEqual(stripe);
    expect(stripe).not.toEqual(ungrouped);

    await page.keyboard.press('Control+S');
    await expect(page.locator('#toast')).toHaveText('Saved "Timeline"');
    expect(fs.readFileSync(project).subarray(0, 8).toString()).toBe('KALVOREN');
    await page.keyboard.press('Control+O');
    await expect(page.locator('#toast')).toHaveText('Opened "Timeline"');
    expect(await shown()).toEqual(opened);
  } finally {
    await stopHost(served);
    fs.rmSync(root, { recursive: true, force: true });
  }
});
