// The effects panel in the running editor, opened from a track header and driven with the
// pointer; the editor's state is read through its test hook.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { dragSlider, header, headerBody, openEditor, setUpTracks, sliderPoint } from './editorPage';
import { chooseFromMenubar, chooseInMenu } from './menuPage';
import { fx, setProject } from './mixProject';

const panel = (page: Page) => page.locator('.fx-panel');
const section = (page: Page, title: string) =>
  panel(page)
    .locator('.fx-section')
    .filter({ has: page.locator('.fx-heading', { hasText: new RegExp(`^\\s*${title}$`) }) });
const row = (page: Page, title: string, label: string) => section(page, title).locator('.fx-row', { hasText: label });
const fxOfTrack = (page: Page, n = 1) => page.evaluate((i) => globalThis.wavelorn.state.tracks[i]!.fx, n - 1);
const undoCount = (page: Page) => page.evaluate(() => globalThis.wavelorn.undoDepth());

test.beforeEach(async ({ page, host }) => {
  await openEditor(page, host.url);
});

test('opens beside its FX button, 8 px inside the window, and closes by the rules', async ({ page }) => {
  await page.setViewportSize({ width: 420, height: 700 });
  await setUpTracks(page, [{ name: 'Keys' }, {}]);
  const button = header(page, 1).getByRole('button', { name: 'FX' });
  await button.click();
  await expect(panel(page).locator('.fx-title')).toHaveText('FX — Keys✕');
  const box = (await panel(page).boundingBox())!;
  expect([box.width, box.x + box.width]).toEqual([280, 420 - 8]);
  expect(box.y).toBe((await button.boundingBox())!.y - 8);

  // Presses inside keep it; its FX button closes it; another track's FX button moves it there.
  await panel(page).locator('.fx-title').click();
  await expect(panel(page)).toBeVisible();
  await button.click();
  await expect(panel(page)).toHaveCount(0);
  await button.click();
  await header(page, 2).getByRole('button', { name: 'FX' }).click();
  await expect(panel(page).locator('.fx-title')).toHaveText('FX — Track 2✕');
  // A press anywhere else: the menu bar.
  await page.mouse.click(300, 10);
  await expect(panel(page)).toHaveCount(0);
  await button.click();
  await panel(page).getByRole('button', { name: '✕' }).click();
  await expect(panel(page)).toHaveCount(0);
});

test('the header menu, the Track menu and the clip menu open the effects of their track', async ({ page }) => {
  await setUpTracks(page, [{ name: 'Alpha', clips: [0] }, { name: 'Beta' }, { name: 'Gamma' }]);
  const title = panel(page).locator('.fx-title');
  const TRACK_FX = 'Track effects (bass, treble, echo, reverb)…';

  await headerBody(page, 2).click({ button: 'right' });
  await expect(page.locator('.menu[data-level="0"]:visible .menu-label')).toHaveText([
    'Duplicate track',
    'Delete track',
    'Add track below',
    TRACK_FX,
    'Reset track height',
  ]);
  await chooseInMenu(page, TRACK_FX);
  await expect(title).toHaveText('FX — Beta✕');

  // The Track menu works on the focused track.
  await headerBody(page, 3).click();
  await chooseFromMenubar(page, 'Track', TRACK_FX);
  await expect(title).toHaveText('FX — Gamma✕');

  // A clip's menu: the effects of the clip's own track, whichever track was focused.
  const lanes = (await page.locator('#timeline').boundingBox())!;
  await page.mouse.click(lanes.x + 20, lanes.y + 40, { button: 'right' });
  await chooseInMenu(page, 'Track effects (echo / reverb)…');
  await expect(title).toHaveText('FX — Alpha✕');
});

test('closes when undo takes its track away', async ({ page }) => {
  await setUpTracks(page, [{}]);
  await page.getByRole('button', { name: '+ Track' }).click();
  await header(page, 2).getByRole('button', { name: 'FX' }).click();
  await expect(panel(page)).toBeVisible();
  await page.evaluate(() => globalThis.wavelorn.undo());
  await expect(panel(page)).toHaveCount(0);
});

test('the filter is off within 0.04 of its centre; a drag is one undo step and lights the FX button', async ({
  page,
}) => {
  await setUpTracks(page, [{}]);
  const fxButton = header(page, 1).getByRole('button', { name: 'FX' });
  await fxButton.click();
  const filter = row(page, 'Tone', 'Filter');
  await dragSlider(page, filter.locator('input'), 0, -0.35);
  await expect(filter.locator('.fx-value')).toHaveText('LP 35%');
  await expect(fxButton).toHaveClass(/\bon\b/);
  await dragSlider(page, filter.locator('input'), -0.35, 0.03);
  await expect(filter.locator('.fx-value')).toHaveText('Off');
  expect((await fxOfTrack(page)).filter).toBe(0);
  await expect(fxButton).not.toHaveClass(/\bon\b/);
  expect(await undoCount(page)).toBe(2);

  await dragSlider(page, row(page, 'Tone', 'Bass').locator('input'), 0, 6);
  await expect(row(page, 'Tone', 'Bass').locator('.fx-value')).toHaveText('+6.0 dB');
  await row(page, 'Tone', 'Bass').locator('input').dblclick();
  expect((await fxOfTrack(page)).eq.bass).toBe(0);
});

test('switches, lists and presets are one undo step each and change the sections', async ({ page }) => {
  await setUpTracks(page, [{ name: 'Vox' }]);
  await header(page, 1).getByRole('button', { name: 'FX' }).click();
  const echo = section(page, 'Echo');
  await expect(echo).toHaveClass(/\bdim\b/);
  await echo.getByRole('checkbox').check();
  await expect(echo).not.toHaveClass(/\bdim\b/);
  await echo.locator('select').selectOption({ label: '1 bar' });
  expect((await fxOfTrack(page)).echo).toMatchObject({ on: true, time: 4 });
  expect(await undoCount(page)).toBe(2);

  await section(page, 'Vocal preset').locator('select').selectOption({
    label: 'Rap / Hip-hop',
  });
  await expect(page.locator('#toast')).toHaveText(
    '"Rap / Hip-hop" vocal preset on "Vox" — adjust it with the FX button',
  );
  expect(await fxOfTrack(page)).toMatchObject({ echo: { on: false }, reverb: { on: true, size: 1.2, mix: 0.08 } });
  await expect(section(page, 'Reverb').getByRole('checkbox')).toBeChecked();
});

test('the reverb size is heard after the release: playback restarts once', async ({ page }) => {
  await setProject(page, {
    songs: [{ id: 'tone.wav', seconds: 60, bpm: null, signal: 'sine', level: 0.3 }],
    tracks: [{ fx: fx({ reverb: { on: true, size: 2.5, mix: 0.3 } }) }],
    clips: [{ sourceId: 'tone.wav' }],
  });
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.afterEdit(w.EVERYTHING);
    Object.assign(window, { starts: 0 });
    w.playback.playbackStarting.listen(() => (window as unknown as { starts: number }).starts++);
  });
  await header(page, 1).getByRole('button', { name: 'FX' }).click();
  await page.keyboard.press('Space');
  await expect.poll(() => page.evaluate(() => globalThis.wavelorn.playback.currentBeat())).toBeGreaterThan(0.5);
  const starts = () => page.evaluate(() => (window as unknown as { starts: number }).starts);
  const before = await starts();

  const size = row(page, 'Reverb', 'Size').locator('input');
  const a = await sliderPoint(size, 2.5);
  const b = await sliderPoint(size, 5);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  expect(await starts()).toBe(before);
  expect((await fxOfTrack(page)).reverb.size).toBeGreaterThan(4.5);
  await page.mouse.up();
  await expect.poll(starts).toBe(before + 1);
  expect(await page.evaluate(() => globalThis.wavelorn.playback.isPlaying())).toBe(true);
  await page.keyboard.press('Space');
});
