// The track headers in the running editor, driven with the pointer and keys; the editor's state
// is read through its test hook.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { dragSlider, header, headerBody, openEditor, setUpTracks } from './editorPage';

/** Each track's volume in dB (−Infinity for silence), name and flags. */
function tracks(page: Page) {
  return page.evaluate(() =>
    globalThis.wavelorn.state.tracks.map((t) => ({
      name: t.name,
      db: t.volume > 0 ? Math.round(200 * Math.log10(t.volume)) / 10 : -Infinity,
      mute: t.mute,
    })),
  );
}

const undoCount = (page: Page) => page.evaluate(() => globalThis.wavelorn.undoDepth());

test.beforeEach(async ({ page, host }) => {
  await openEditor(page, host.url);
});

test('a volume drag on one of the selected tracks moves the others by as many dB, as one undo step', async ({
  page,
}) => {
  await setUpTracks(page, [{ db: -6 }, { db: -3 }, { db: -12 }, { db: -Infinity }]);
  await headerBody(page, 1).click();
  await headerBody(page, 3).click({ modifiers: ['Shift'] });
  await headerBody(page, 4).click({ modifiers: ['Shift'] });
  await dragSlider(page, header(page, 1).locator('.th-vol input'), -6, 0);
  expect((await tracks(page)).map((t) => t.db)).toEqual([0, -3, -6, -Infinity]);
  await expect(header(page, 3).locator('.th-vol .th-value')).toHaveText('-6.0 dB');
  expect(await undoCount(page)).toBe(1);
  await page.evaluate(() => globalThis.wavelorn.undo());
  expect((await tracks(page)).map((t) => t.db)).toEqual([-6, -3, -12, -Infinity]);

  // A silent track moves none of the others, and the bottom of the slider is silence.
  await dragSlider(page, header(page, 4).locator('.th-vol input'), -61, -20);
  expect((await tracks(page)).map((t) => t.db)).toEqual([-6, -3, -12, -20]);
  await dragSlider(page, header(page, 2).locator('.th-vol input'), -3, -70);
  await expect(header(page, 2).locator('.th-vol .th-value')).toHaveText('-Inf dB');
  expect(await page.evaluate(() => globalThis.wavelorn.state.tracks[1]!.volume)).toBe(0);
});

test('keys on a focused slider are an undo step each; a double-click is 0 dB', async ({ page }) => {
  await setUpTracks(page, [{ db: -6 }]);
  const slider = header(page, 1).locator('.th-vol input');
  await slider.focus();
  await slider.press('ArrowRight');
  await slider.press('ArrowRight');
  expect(await undoCount(page)).toBe(2);
  expect((await tracks(page))[0]!.db).toBe(-5.8);
  await slider.dblclick();
  expect((await tracks(page))[0]!.db).toBe(0);
});

test('muting a selected track mutes every selected track, without an undo step', async ({ page }) => {
  await setUpTracks(page, [{}, {}, {}]);
  await page.evaluate(() => (globalThis.wavelorn.state.tracks[2]!.mute = true));
  await headerBody(page, 1).click();
  await headerBody(page, 3).click({ modifiers: ['Shift'] });
  await header(page, 1).getByRole('button', { name: 'M' }).click();
  expect((await tracks(page)).map((t) => t.mute)).toEqual([true, false, true]);
  await expect(header(page, 1).getByRole('button', { name: 'M' })).toHaveClass(/\bon\b/);
  expect(await undoCount(page)).toBe(0);
});

test('Shift+click takes the focused track along, and deselects one of several with its clips, marking the headers in place', async ({
  page,
}) => {
  const ids = await setUpTracks(page, [{ clips: [0] }, { clips: [0] }, { clips: [0] }]);
  const selected = () =>
    page.evaluate(() => ({
      tracks: [...globalThis.wavelorn.editor.trackSel].sort(),
      clips: [...globalThis.wavelorn.editor.selection].sort(),
    }));
  await page.evaluate((id) => (globalThis.wavelorn.editor.focusTrackId = id), ids[1]!);
  // Selecting marks the headers there are; it does not build them again.
  await page.evaluate(() => {
    for (const header of document.querySelectorAll<HTMLElement>('#headers .track-header')) header.dataset.old = '1';
  });
  await headerBody(page, 3).click({ modifiers: ['Shift'] });
  expect(await selected()).toEqual({ tracks: [ids[1], ids[2]].sort(), clips: ['c2', 'c3'] });
  await expect(page.locator('#headers .track-header.selected')).toHaveCount(2);
  await headerBody(page, 1).click({ modifiers: ['Shift'] });
  await headerBody(page, 2).click({ modifiers: ['Shift'] });
  expect(await selected()).toEqual({ tracks: [ids[0], ids[2]].sort(), clips: ['c1', 'c3'] });
  await expect(header(page, 2)).toHaveClass(/\bfocused\b/);
  await expect(page.locator('#headers .track-header[data-old]')).toHaveCount(3);
});

test('short headers give up the pan row under 84 px and both sliders under 62 px', async ({ page }) => {
  await setUpTracks(page, [{ height: 60 }, { height: 80 }, { height: 84 }]);
  const rows = (n: number) =>
    Promise.all([header(page, n).locator('.th-vol').isVisible(), header(page, n).locator('.th-pan').isVisible()]);
  expect(await rows(1)).toEqual([false, false]);
  expect(await rows(2)).toEqual([true, false]);
  expect(await rows(3)).toEqual([true, true]);
});

test('a dragged header moves its track once it went 6 px, as one undo step', async ({ page }) => {
  await setUpTracks(page, [{ name: 'A' }, { name: 'B' }, { name: 'C' }]);
  const box = (await headerBody(page, 1).boundingBox())!;
  await page.mouse.move(box.x + 4, box.y + 4);
  await page.mouse.down();
  await page.mouse.move(box.x + 4, box.y + 9);
  await page.mouse.up();
  expect((await tracks(page)).map((t) => t.name)).toEqual(['A', 'B', 'C']);
  const third = (await header(page, 3).boundingBox())!;
  await page.mouse.move(box.x + 4, box.y + 4);
  await page.mouse.down();
  await page.mouse.move(box.x + 4, third.y + third.height - 10, { steps: 5 });
  expect(await page.evaluate(() => globalThis.wavelorn.timeline.view.trackMoveLine)).not.toBeNull();
  await page.mouse.up();
  expect((await tracks(page)).map((t) => t.name)).toEqual(['B', 'C', 'A']);
  expect(await undoCount(page)).toBe(1);
});

test('names go in as text; renaming is one undo step and an empty name keeps the old one', async ({ page }) => {
  const name = '<img src=x onerror="window.ran=1">';
  await setUpTracks(page, [{ name }]);
  await expect(header(page, 1).locator('.th-name')).toHaveValue(name);
  await expect(page.locator('#headers img')).toHaveCount(0);
  expect(await page.evaluate(() => 'ran' in window)).toBe(false);

  const field = header(page, 1).locator('.th-name');
  for (const [typed, expected] of [
    ['', name],
    ['Vocals', 'Vocals'],
  ]) {
    await field.fill(typed!);
    await field.press('Enter');
    expect((await tracks(page))[0]!.name).toBe(expected);
  }
  expect(await undoCount(page)).toBe(1);
});

test('+ Track adds a focused track at the bottom; rebuilds keep one meter per header', async ({ page }) => {
  await setUpTracks(page, [{}]);
  await page.getByRole('button', { name: '+ Track' }).click();
  await expect(page.locator('#headers .track-header')).toHaveCount(2);
  await expect(header(page, 2)).toHaveClass(/\bfocused\b/);
  await header(page, 1).getByRole('button', { name: '✕' }).click();
  await header(page, 1).getByRole('button', { name: 'M' }).click();
  const meters = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    return { ids: [...w.meterList.keys()].sort(), tracks: w.state.tracks.map((t) => t.id) };
  });
  expect(meters.ids).toEqual([...meters.tracks, '__master'].sort());
  expect(await page.locator('#headers canvas').count()).toBe(1);
  // The rebuilt header's meter is painted, though its track's id was painted before.
  await expect
    .poll(() => page.locator('#headers canvas').evaluate((c: HTMLCanvasElement) => c.width === c.clientWidth))
    .toBe(true);
});

test('the automation menu counts points, shows one lane and clears a line', async ({ page }) => {
  await setUpTracks(page, [{}]);
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.state.tracks[0]!.env = { volume: [0, 4, 8].map((beat) => ({ beat, v: 1 })) };
    w.afterEdit({ tracks: true });
  });
  const auto = header(page, 1).getByRole('button', { name: '∿' });
  await auto.click();
  await page.getByRole('menuitem', { name: 'Volume (3 points)' }).click();
  await expect(auto).toHaveClass(/\bon\b/);
  await auto.click();
  await page.getByRole('menuitem', { name: 'Pan', exact: true }).click();
  await expect(page.locator('#toast')).toHaveText(
    'Click the pan line on the track to add points, drag them to shape it',
  );
  expect(await page.evaluate(() => globalThis.wavelorn.state.tracks[0]!.envShow)).toBe('pan');
  await auto.click();
  await page.getByRole('menuitem', { name: 'Volume (3 points)' }).click();
  await auto.click();
  await page.getByRole('menuitem', { name: 'Clear the volume line' }).click();
  expect(await page.evaluate(() => globalThis.wavelorn.state.tracks[0]!.env?.volume)).toBeUndefined();
  expect(await undoCount(page)).toBe(1);
});

test('right-click selects a track that is not selected, focuses it and asks for the track menu', async ({ page }) => {
  const ids = await setUpTracks(page, [{}, {}, {}]);
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    Object.assign(window, { menus: [] });
    w.providePanelHooks({
      openTrackMenu: (t) => (window as unknown as { menus: string[] }).menus.push(t.id),
    });
  });
  const state = () =>
    page.evaluate(() => ({
      tracks: [...globalThis.wavelorn.editor.trackSel].sort(),
      focus: globalThis.wavelorn.editor.focusTrackId,
      menus: (window as unknown as { menus: string[] }).menus,
    }));
  await headerBody(page, 1).click();
  await headerBody(page, 3).click({ modifiers: ['Shift'] });
  await headerBody(page, 1).click({ button: 'right' });
  expect(await state()).toEqual({ tracks: [ids[0], ids[2]].sort(), focus: ids[0], menus: [ids[0]] });
  await headerBody(page, 2).click({ button: 'right' });
  expect(await state()).toEqual({ tracks: [ids[1]], focus: ids[1], menus: [ids[0], ids[1]] });
});
