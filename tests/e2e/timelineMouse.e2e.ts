// Editing on the lanes with the real mouse and keys: moving and copying clips, tracks made and
// removed by a move, and a drag whose release the page never sees.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { layOut, painted, type ProjectLayout } from './timelineProject';

test.use({ viewport: { width: 1200, height: 900 } });

/** Four seconds at the project's 120 BPM: 8 beats, 192 px at 24 px a beat. */
const SONG = { name: 'Groove.wav', seconds: 4 };

async function open(page: Page, url: string, layout: Omit<ProjectLayout, 'songs'>): Promise<void> {
  await page.goto(url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await layOut(page, { songs: [SONG], ...layout });
  await page.evaluate(() => globalThis.wavelorn.clearUndo());
  await painted(page);
}

/** Window coordinates of lane pixel (x, y). */
async function lanePoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const box = (await page.locator('#timeline').boundingBox())!;
  return { x: box.x + x, y: box.y + y };
}

/** Presses at lane pixel `from`, moves to `to` in a few steps and releases. */
async function drag(page: Page, from: [number, number], ...path: Array<[number, number]>): Promise<void> {
  const a = await lanePoint(page, ...from);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (const to of path) {
    const b = await lanePoint(page, ...to);
    await page.mouse.move(b.x, b.y, { steps: 5 });
  }
  await page.mouse.up();
}

const clips = (page: Page) =>
  page.evaluate(() => {
    const w = globalThis.wavelorn;
    return w.state.clips.map((c) => ({
      start: Math.round(c.startBeat * 1000) / 1000,
      row: w.state.tracks.findIndex((t) => t.id === c.trackId),
    }));
  });
const trackCount = (page: Page) => page.evaluate(() => globalThis.wavelorn.state.tracks.length);
const undoOnce = (page: Page) =>
  page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.undo();
    return w.canUndo();
  });

test('a selection whose earliest clip starts at beat 2 stops when that clip reaches beat 0', async ({ page, host }) => {
  await open(page, host.url, {
    tracks: [{}, {}],
    clips: [
      { track: 0, song: 0, startBeat: 2 },
      { track: 1, song: 0, startBeat: 6 },
    ],
  });
  // A box from empty space over both clips selects them.
  await drag(page, [400, 100], [100, 150]);
  expect(await page.evaluate(() => globalThis.wavelorn.editor.selection.size)).toBe(2);
  await drag(page, [100, 60], [-100, 60]);
  expect(await clips(page)).toEqual([
    { start: 0, row: 0 },
    { start: 4, row: 1 },
  ]);
  expect(await undoOnce(page)).toBe(false);
  expect((await clips(page)).map((c) => c.start)).toEqual([2, 6]);
});

test('three rows of clips dragged below the last track make three tracks, and back up removes them; one undo takes all', async ({
  page,
  host,
}) => {
  await open(page, host.url, {
    tracks: [{}, {}, {}],
    clips: [0, 1, 2].map((track) => ({ track, song: 0, startBeat: 0 })),
  });
  await drag(page, [400, 5], [100, 300]);
  const a = await lanePoint(page, 100, 60);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (const [rows, tracks] of [
    [3, 6],
    [1, 4],
    [2, 5],
  ] as const) {
    const b = await lanePoint(page, 100, 60 + rows * 104);
    await page.mouse.move(b.x, b.y, { steps: 4 });
    expect(await trackCount(page), `${rows} rows down`).toBe(tracks);
  }
  await page.mouse.up();
  expect((await clips(page)).map((c) => c.row)).toEqual([2, 3, 4]);
  expect(await page.evaluate(() => globalThis.wavelorn.state.tracks[4]!.name)).toBe('Groove');
  expect(await undoOnce(page)).toBe(false);
  expect(await trackCount(page)).toBe(3);
  expect((await clips(page)).map((c) => c.row)).toEqual([0, 1, 2]);
});

test('Ctrl+drag and Alt+drag copy the clip and leave it in place; the Alt copy still snaps', async ({ page, host }) => {
  await open(page, host.url, { tracks: [{}, {}], clips: [{ track: 0, song: 0, startBeat: 0 }] });
  // 2.4 beats to the right, on the grid of whole beats: 2.
  await page.keyboard.down('Control');
  await drag(page, [60, 60], [60 + 2.4 * 24, 60]);
  await page.keyboard.up('Control');
  await page.keyboard.down('Alt');
  await drag(page, [20, 60], [20 + 12.4 * 24, 60 + 104]);
  await page.keyboard.up('Alt');
  expect(await clips(page)).toEqual([
    { start: 0, row: 0 },
    { start: 2, row: 0 },
    { start: 12, row: 1 },
  ]);
  // Each copy is its own undo step and the copy is what is selected.
  const selected = await page.evaluate(() => [...globalThis.wavelorn.editor.selection]);
  expect(selected).toEqual([await page.evaluate(() => globalThis.wavelorn.state.clips[2]!.id)]);
  expect(await undoOnce(page)).toBe(true);
  expect(await undoOnce(page)).toBe(false);
  expect(await clips(page)).toEqual([{ start: 0, row: 0 }]);
});

test('a drag whose release happened outside the window ends at the next move without a button', async ({
  page,
  host,
}) => {
  await open(page, host.url, { tracks: [{}], clips: [{ track: 0, song: 0, startBeat: 4 }] });
  const a = await lanePoint(page, 150, 60);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 48, a.y, { steps: 4 });
  expect(await page.evaluate(() => globalThis.wavelorn.timeline.view.drag?.type)).toBe('move');
  expect((await clips(page))[0]!.start).toBe(6);
  // The button came up outside: the page next sees the mouse come back with no button held.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: a.x + 96, y: a.y, buttons: 0 });
  expect(await page.evaluate(() => globalThis.wavelorn.timeline.view.drag)).toBeNull();
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: a.x + 200, y: a.y, buttons: 0 });
  expect((await clips(page))[0]!.start).toBe(6);
  expect(await page.evaluate(() => globalThis.wavelorn.canUndo())).toBe(true);
});

const toast = (page: Page) => page.locator('#toast');

test('Shift+dragging the right edge, or any drag of a loop file’s, fills the space with grouped copies', async ({
  page,
  host,
}) => {
  await open(page, host.url, {
    tracks: [{}, {}],
    clips: [
      { track: 0, song: 0, startBeat: 0 },
      { track: 1, song: 0, startBeat: 0 },
    ],
  });
  // The right edge of the 8-beat clip at x 192, dragged to beat 31 with Shift: copies at 8, 16, 24.
  await page.keyboard.down('Shift');
  await drag(page, [190, 60], [31 * 24 - 2, 60]);
  await page.keyboard.up('Shift');
  await expect(toast(page)).toHaveText('Repeated 3 more times — grouped, so they move together');
  // The second song as a beat-matched loop file: no Shift needed.
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    const src = w.editor.sources.get(w.state.clips[1]!.sourceId)!;
    Object.assign(src, { loopKind: 'acid', bpm: 120, beatmatch: true });
  });
  await drag(page, [190, 104 + 60], [16 * 24 - 2, 104 + 60]);
  await expect(toast(page)).toHaveText('Repeated 1 more time — grouped, so they move together');
  const result = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    return w.state.clips.map((c) => [w.state.tracks.findIndex((t) => t.id === c.trackId), c.startBeat, c.group]);
  });
  const firstGroup = result[0]![2];
  expect(result.map(([row, start]) => [row, Math.round(Number(start))])).toEqual([
    [0, 0],
    [1, 0],
    [0, 8],
    [0, 16],
    [0, 24],
    [1, 8],
  ]);
  expect(result.filter((r) => r[2] === firstGroup).length).toBe(4);
});

test('a gain point stays between its neighbours, and at the clip’s end when dragged past it', async ({
  page,
  host,
}) => {
  await open(page, host.url, {
    tracks: [{}],
    clips: [
      {
        track: 0,
        song: 0,
        startBeat: 0,
        gainPts: [
          { r: 2, v: 1 },
          { r: 4, v: 1 },
          { r: 6, v: 1 },
        ],
      },
    ],
  });
  // Points on the 0 dB line: y 40 of the lane.
  await drag(page, [96, 40], [0, 40]);
  await drag(page, [144, 40], [400, 30]);
  const pts = await page.evaluate(() => globalThis.wavelorn.state.clips[0]!.gainPts!.map((p) => p.r));
  expect(pts).toEqual([2, 2, 8]);
  expect(await undoOnce(page)).toBe(true);
});

test('Alt+wheel changes the height of the track under the mouse, one undo step per spin', async ({ page, host }) => {
  await open(page, host.url, { tracks: [{}, {}], clips: [] });
  const a = await lanePoint(page, 300, 50);
  await page.mouse.move(a.x, a.y);
  await page.keyboard.down('Alt');
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);
  await page.keyboard.up('Alt');
  const heights = () => page.evaluate(() => globalThis.wavelorn.state.tracks.map((t) => t.height ?? 104));
  await expect.poll(heights).toEqual([146, 104]);
  expect(await undoOnce(page)).toBe(false);
  expect(await heights()).toEqual([104, 104]);
});

test('playing past 92 % of the width turns the page to put the playhead at 8 %, but not while a drag is held', async ({
  page,
  host,
}) => {
  await open(page, host.url, { tracks: [{}], clips: [{ track: 0, song: 0, startBeat: 0 }] });
  // 600 px a beat at 120 BPM: 1200 px a second. The playhead starts 100 px short of the turn.
  const width = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.editor.pxPerBeat = 600;
    const W = w.timeline.laneSize().width;
    w.playback.seek((0.92 * W - 100) / 600);
    return W;
  });
  // A press on the clip holds a drag (that never moves it) while playback runs past the turn.
  const onClip = await lanePoint(page, 50, 60);
  await page.mouse.move(onClip.x, onClip.y);
  await page.mouse.down();
  await page.evaluate(() => globalThis.wavelorn.playback.startPlay());
  await page.waitForFunction((W) => {
    const w = globalThis.wavelorn;
    return w.playback.currentBeat() * 600 > 0.92 * W + 200;
  }, width);
  expect(await page.evaluate(() => globalThis.wavelorn.editor.scrollX)).toBe(0);
  await page.mouse.up();
  await page.waitForFunction(() => globalThis.wavelorn.editor.scrollX > 0);
  const turned = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.playback.pause();
    return { scrollX: w.editor.scrollX, W: w.timeline.laneSize().width };
  });
  // At the turn the playhead sat at 8 % of the width (it has played on a little since).
  expect(turned.scrollX).toBeGreaterThan(0.84 * turned.W);
});
