// The properties panel in the running editor: what it shows for each subject, and its fields and
// controls driven with the pointer and keys; the editor's state is read through its test hook.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { dragSlider, openEditor, setUpTracks } from './editorPage';

const props = (page: Page) => page.locator('#props');

/** Selects clips by id as a click on the timeline would, and announces it. */
async function selectClips(page: Page, ids: string[]): Promise<void> {
  await page.evaluate((list) => {
    const w = globalThis.wavelorn;
    w.editor.selection.clear();
    for (const id of list) w.editor.selection.add(id);
    w.afterEdit({ selection: true });
  }, ids);
}

/** The song of every clip set up by `setUpTracks`, with these fields. */
async function setSong(page: Page, fields: Record<string, unknown>): Promise<void> {
  await page.evaluate((f) => {
    const w = globalThis.wavelorn;
    Object.assign(w.editor.sources.get('Song.wav')!, f);
    w.afterEdit({ sources: true });
  }, fields);
}

test.beforeEach(async ({ page, host }) => {
  await openEditor(page, host.url);
});

test('shows the selection hint without a subject, then a library song, one clip and several', async ({ page }) => {
  await expect(props(page).locator('.props-heading')).toHaveText('Selection');
  await expect(props(page).locator('.props-hint')).toHaveText(
    'Drag a track from the library onto the timeline (or double-click it). Click a clip to see its tempo settings. Press ? for shortcuts.',
  );
  await expect(props(page).locator('.props-hint b')).toHaveText('?');

  await setUpTracks(page, [{ clips: [0, 16] }]);
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    const song = w.editor.sources.get('Song.wav')!;
    w.providePanelHooks({ activeLibrarySong: () => song });
    w.renderProps();
  });
  await expect(props(page).locator('.props-heading')).toHaveText('Library file');
  await expect(props(page).getByRole('button', { name: '① Mark downbeat (D)' })).toHaveCount(0);

  await selectClips(page, ['c2']);
  await expect(props(page).locator('.props-heading')).toHaveText('Clip');
  await expect(props(page).locator('.props-name')).toHaveText('Song');
  await expect(props(page).getByText('Clip gain')).toBeVisible();
  await expect(props(page).getByText('Starts at 5.1.000 · length 0:08.000')).toBeVisible();

  await selectClips(page, ['c1', 'c2']);
  await expect(props(page).locator('.props-heading')).toHaveText('2 clips selected');
  await expect(props(page).getByRole('button', { name: '① Mark downbeat (D)' })).toBeVisible();
  await expect(props(page).getByText('Clip gain')).toHaveCount(0);
});

test('the rate line of a 128 BPM song at 120', async ({ page }) => {
  await setUpTracks(page, [{ clips: [0] }]);
  await setSong(page, { bpm: 128, beatmatch: true });
  await selectClips(page, ['c1']);
  await expect(props(page).locator('.props-rate')).toHaveText('Playing at 93.8% speed to match 120 BPM (pitch kept).');
  await props(page).getByRole('checkbox', { name: 'Beat-match to project tempo' }).uncheck();
  await expect(props(page).locator('.props-rate')).toHaveText('Plays at its original speed.');
  expect(await page.evaluate(() => globalThis.wavelorn.editor.sources.get('Song.wav')!.beatmatch)).toBe(false);
});

test('a pitch typed for an A minor clip shows the key it lands in', async ({ page }) => {
  await setUpTracks(page, [{ clips: [0] }]);
  await setSong(page, { key: { pc: 9, mode: 'minor' } });
  await selectClips(page, ['c1']);
  await expect(props(page).getByText(/^Key:/)).toHaveText('Key: 8A Am');
  const pitch = props(page).locator('input[data-field="pitch"]');
  await pitch.fill('2');
  await pitch.press('Enter');
  await expect(props(page).getByText(/^Key:/)).toHaveText('Key: 8A Am → 10A Bm (pitched)');
  expect(await page.evaluate(() => globalThis.wavelorn.state.clips[0]!.pitch)).toBe(2);
});

test('an empty or non-number field changes nothing', async ({ page }) => {
  await setUpTracks(page, [{ clips: [0] }]);
  await selectClips(page, ['c1']);
  const tempo = props(page).locator('input[data-field="bpm"]');
  for (const typed of ['', '-', 'e']) {
    await tempo.fill('');
    if (typed) await tempo.pressSequentially(typed);
    await tempo.press('Enter');
    await expect(tempo).toHaveValue('120');
  }
  expect(await page.evaluate(() => globalThis.wavelorn.canUndo())).toBe(false);
  await tempo.fill('96.5');
  await tempo.press('Enter');
  expect(await page.evaluate(() => globalThis.wavelorn.editor.sources.get('Song.wav')!.bpm)).toBe(96.5);
  await props(page).getByRole('button', { name: '×2' }).click();
  expect(await page.evaluate(() => globalThis.wavelorn.editor.sources.get('Song.wav')!.bpm)).toBe(193);
});

test('the fade hint counts an automatic crossfade', async ({ page }) => {
  // The second clip starts a beat (0.5 s) before the first one ends.
  await setUpTracks(page, [{ clips: [0, 15] }]);
  await page.evaluate(() => (globalThis.wavelorn.state.clips[0]!.fadeIn = 2));
  await selectClips(page, ['c1']);
  await expect(props(page).getByText(/^Fade in/)).toHaveText('Fade in 1.00 s · fade out 0.50 s — drag the top corners');
});

test('the clip gain is one undo step per drag and silence at its bottom', async ({ page }) => {
  await setUpTracks(page, [{ clips: [0] }]);
  await selectClips(page, ['c1']);
  const row = props(page).locator('.props-row', { hasText: 'Clip gain' });
  await dragSlider(page, row.locator('input'), 0, -12);
  await expect(row.locator('.props-value')).toHaveText('-12.0 dB');
  // The panel may be drawn anew at any time (it follows every edit): measure the slider it shows now.
  const input = row.locator('input');
  await expect.poll(() => input.boundingBox()).not.toBeNull();
  const box = (await input.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x - 30, box.y + box.height / 2, { steps: 3 });
  await page.mouse.up();
  await expect(props(page).locator('.props-row', { hasText: 'Clip gain' }).locator('.props-value')).toHaveText(
    '-Inf dB',
  );
  expect(await page.evaluate(() => globalThis.wavelorn.state.clips[0]!.gain)).toBe(0);
  await page.evaluate(() => globalThis.wavelorn.undo());
  expect(await page.evaluate(() => 20 * Math.log10(globalThis.wavelorn.state.clips[0]!.gain))).toBeCloseTo(-12, 6);
});

test.describe('the path of a song on disk', () => {
  const path = '/home/someone/Music/<b>Loud</b> & Clear.wav';

  async function songOnDisk(page: Page): Promise<void> {
    await setUpTracks(page, [{ clips: [0] }]);
    await setSong(page, { absPath: path, name: '<b>Loud</b> & Clear.wav' });
    await selectClips(page, ['c1']);
  }

  test('shows as text and copies itself to the clipboard', async ({ page, context, host }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: host.origin });
    await songOnDisk(page);
    await expect(props(page).locator('.props-name')).toHaveText('<b>Loud</b> & Clear');
    await expect(props(page).locator('b')).toHaveCount(0);
    await props(page).locator('.props-path').click();
    await expect(page.locator('#toast')).toHaveText(`Copied: ${path}`);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(path);
  });

  test('shows the path as the message when the clipboard refuses', async ({ page }) => {
    await page.addInitScript(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('Not allowed', 'NotAllowedError'));
    });
    await page.reload();
    await expect(page.locator('#projName')).toHaveText('Untitled');
    await songOnDisk(page);
    await props(page).locator('.props-path').click();
    await expect(page.locator('#toast')).toHaveText(path);
  });
});
