// The stem and voice tool dialogs, driven from the clip's menus through the real host in browser
// mode, with the fake tools installed the way the add-ons are. The fakes' results are copies of
// what they were sent, so a result sounds exactly like the clip's song.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';

import { installed, toolStarts } from './aiInstall';
import { openEditor } from './editorPage';
import { expect, test } from './host';
import { chooseFromMenubar, chooseInMenu, songBytes } from './menuPage';
import type {} from '../../page/src/testHook';

/** A tool's outcome, on a busy machine: sending, the fake tool, reading back and decoding. */
const RUN_MS = 30_000;

/** "Song.wav" at 100 BPM, beat-matched to the project's 120 (so its clip is stretched), one clip of it. */
async function songClip(page: Page): Promise<void> {
  await page.evaluate(async (wav) => {
    const w = globalThis.wavelorn;
    const bytes = Uint8Array.from(atob(wav), (c) => c.charCodeAt(0));
    const src = w.makeSource(new File([bytes], 'Song.wav', { lastModified: 1 }), 'Song.wav');
    await w.ensureDecoded(src);
    Object.assign(src, { bpm: 100, detectedBpm: 100, firstBeat: 0, beatmatch: true, key: null });
    w.edit({ tracks: true, clips: true }, () => {
      const t = w.addTrack('Lead');
      w.state.clips.push({ id: 'clip1', trackId: t.id, sourceId: src.id, startBeat: 2, offset: 0, length: 6, gain: 1 });
    });
    w.clearUndo();
  }, songBytes(6));
}

/** Right-clicks the clip and chooses a tool from its menu. */
async function fromClipMenu(page: Page, ...items: string[]): Promise<void> {
  const box = (await page.locator('#timeline').boundingBox())!;
  const { px, start } = await page.evaluate(() => ({
    px: globalThis.wavelorn.editor.pxPerBeat,
    start: globalThis.wavelorn.state.clips.find((c) => c.id === 'clip1')!.startBeat,
  }));
  await page.mouse.click(box.x + (start + 1) * px, box.y + 40, { button: 'right' });
  await chooseInMenu(page, ...items);
}

interface TrackView {
  name: string;
  color: string;
  mute: boolean;
  volume: number;
  pan: number;
  clips: { startBeat: number; offset: number; length: number; song: string }[];
}

function tracks(page: Page): Promise<TrackView[]> {
  return page.evaluate(() => {
    const w = globalThis.wavelorn;
    return w.state.tracks.map((t) => ({
      name: t.name,
      color: t.color,
      mute: t.mute,
      volume: t.volume,
      pan: t.pan,
      clips: w.state.clips
        .filter((c) => c.trackId === t.id)
        .map((c) => ({ startBeat: c.startBeat, offset: c.offset, length: c.length, song: c.sourceId })),
    }));
  });
}

const trackNames = async (page: Page) => (await tracks(page)).map((t) => t.name);
const undoDepth = (page: Page) => page.evaluate(() => globalThis.wavelorn.undoDepth());

test.describe('stem and voice tools that work', () => {
  test.describe.configure({ mode: 'serial', timeout: 120_000 });
  const served = installed('wait');
  test.beforeEach(async ({ page }) => {
    fs.writeFileSync(served.setup.release, '');
    await openEditor(page, served.setup.host.url);
    await songClip(page);
  });

  test('stems of a stretched clip land under it in colour order as one undo step; the same song again reuses them until new ones are asked for', async ({
    page,
  }) => {
    await fromClipMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
    const dialog = page.locator('#stemsDlg');
    await expect(dialog.locator('h2')).toHaveText('Separate stems');
    await expect(dialog).toContainText('Song');
    await expect(dialog.locator('.tool-info')).toHaveText('Runs on the processor');
    await dialog.locator('#stMode').selectOption('4');
    await expect(dialog.locator('.tool-info')).toHaveText('Runs on the processor');
    await dialog.locator('#stGo').click();
    await expect(dialog.locator('.tool-message')).toHaveText('4 stems of “Song” are on new tracks', {
      timeout: RUN_MS,
    });
    await expect(page.locator('#toast')).toHaveText('4 stems of “Song” are on new tracks');

    const stemsPath = 'Stems/Song (4 stems)';
    const placed = await tracks(page);
    const copy = { startBeat: 2, offset: 0, length: 6 };
    expect(placed).toEqual([
      {
        name: 'Lead',
        color: expect.any(String),
        mute: true,
        volume: 1,
        pan: 0,
        clips: [{ ...copy, song: 'Song.wav' }],
      },
      ...[
        ['Vocals', '#ff5f8a', 'vocals'],
        ['Drums', '#ff8a4f', 'drums'],
        ['Bass', '#4fb3ff', 'bass'],
        ['Other', '#7ddc6f', 'other'],
      ].map(([name, color, stem]) => ({
        name,
        color,
        mute: false,
        volume: 1,
        pan: 0,
        clips: [{ ...copy, song: `${stemsPath}/${stem}.wav` }],
      })),
    ]);
    expect(toolStarts(served.setup, 'separate.py')).toHaveLength(1);

    // The stems keep the song's timing, in the editor and in their folder; each is the song's own audio.
    const folder = path.join(served.setup.root, 'Music/Kalvoren Stems/Song (4 stems)');
    const vocals = await page.evaluate((id) => {
      const w = globalThis.wavelorn;
      const stem = w.editor.sources.get(id)!;
      const song = w.editor.sources.get('Song.wav')!;
      const a = stem.buffer!.getChannelData(1);
      const b = song.buffer!.getChannelData(1);
      return {
        timing: [stem.bpm, stem.firstBeat, stem.beatmatch],
        serverPath: stem.serverPath,
        same: a.length === b.length && a.every((v, i) => v === b[i]),
        inLibrary: w.library.libOrder.includes(id),
      };
    }, `${stemsPath}/vocals.wav`);
    expect(vocals).toEqual({
      timing: [100, 0, true],
      serverPath: path.join(folder, 'vocals.wav'),
      same: true,
      inLibrary: true,
    });
    expect(JSON.parse(fs.readFileSync(path.join(folder, 'kalvoren.json'), 'utf8'))).toMatchObject({ bpm: 100 });

    expect(await undoDepth(page)).toBe(1);
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
    await page.keyboard.press('Control+z');
    expect(await trackNames(page)).toEqual(['Lead']);
    await page.keyboard.press('Control+y');

    // The same song in the same mode: the earlier stems are offered and used without running the tool.
    await fromClipMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
    await dialog.locator('#stMode').selectOption('4');
    await expect(dialog.locator('#stExisting')).toBeVisible();
    await expect(dialog.locator('#stNew')).toBeVisible();
    await dialog.locator('#stGo').click();
    await expect(dialog.locator('.tool-message')).toHaveText('4 stems of “Song” are on new tracks', {
      timeout: RUN_MS,
    });
    expect(await trackNames(page)).toHaveLength(9);
    expect(toolStarts(served.setup, 'separate.py')).toHaveLength(1);

    // "Create new stems" runs the tool again, and places the new set from its own folder.
    await dialog.locator('#stNew').click();
    await expect(dialog.locator('.tool-message')).toHaveText('4 stems of “Song” are on new tracks', {
      timeout: RUN_MS,
    });
    expect(toolStarts(served.setup, 'separate.py')).toHaveLength(2);
    const fresh = (await tracks(page)).slice(1, 5).map((t) => t.clips[0]!.song);
    expect(fresh).toEqual(['vocals', 'drums', 'bass', 'other'].map((s) => `Stems/Song (4 stems) 2/${s}.wav`));
  });

  test('two runs at once: a stem run waits for a voice tool, both dialogs close, and both place under the clip where it was moved to', async ({
    page,
  }) => {
    fs.rmSync(served.setup.release);
    await fromClipMenu(page, 'Vocal', 'Auto-tune…');
    const tune = page.locator('#tuneDlg');
    await tune.locator('#atGo').click();
    await expect(tune.locator('.tool-message')).toHaveText(/^Auto-tuning…/);
    await expect(tune.locator('#atGo')).toBeDisabled();
    await page.keyboard.press('Escape');
    await expect(tune).toBeHidden();

    await fromClipMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
    const stems = page.locator('#stemsDlg');
    await stems.locator('#stMode').selectOption('2');
    await expect(stems.locator('.tool-info')).toHaveText('Runs on the processor');
    await stems.locator('#stGo').click();
    await expect(stems.locator('.tool-message')).toHaveText('Waiting for another AI tool…');
    await stems.locator('#stCancel').click();
    await expect(stems).toBeHidden();

    // The clip moves later while the tools work.
    const box = (await page.locator('#timeline').boundingBox())!;
    const px = await page.evaluate(() => globalThis.wavelorn.editor.pxPerBeat);
    await page.mouse.move(box.x + 4 * px, box.y + 60);
    await page.mouse.down();
    await page.mouse.move(box.x + 12 * px, box.y + 60, { steps: 8 });
    await page.mouse.up();
    const moved = await page.evaluate(() => globalThis.wavelorn.state.clips[0]!.startBeat);
    expect(moved).toBeGreaterThan(2);

    fs.writeFileSync(served.setup.release, '');
    await expect
      .poll(() => trackNames(page), { timeout: 20_000 })
      .toEqual(expect.arrayContaining(['Auto-tune (chromatic)', 'Vocals', 'Instrumental']));
    const placed = await tracks(page);
    expect(placed.map((t) => [t.name, t.color])).toEqual([
      ['Lead', expect.any(String)],
      ['Vocals', '#ff5f8a'],
      ['Instrumental', '#4fe0d0'],
      ['Auto-tune (chromatic)', '#4fe0d0'],
    ]);
    for (const t of placed) expect(t.clips.map((c) => c.startBeat)).toEqual([moved]);
    expect(placed[0]!.mute).toBe(true);
    const [autotune] = toolStarts(served.setup, 'autotune.py');
    expect(autotune!.slice(autotune!.indexOf('--key'))).toEqual([
      '--key',
      '0',
      '--scale',
      'chromatic',
      '--speed',
      '121',
      '--smooth',
      '40',
      '--polish',
    ]);
  });

  test('voice changer, harmonies with a double, and the clean-up choices as the tool gets them', async ({ page }) => {
    await fromClipMenu(page, 'AI', 'Change voice…');
    const voice = page.locator('#voiceDlg');
    await expect(voice.locator('#vcModel')).toHaveValue('anna');
    await expect(voice.locator('#vcHint')).toBeVisible();
    await voice.locator('#vcGo').click();
    await expect(voice.locator('.tool-message')).toHaveText('The voice of “Song” changed to anna', { timeout: RUN_MS });
    await page.keyboard.press('Escape');
    const converted = toolStarts(served.setup, 'voice.py').at(-1)!;
    expect(converted.slice(converted.indexOf('--pitch'))).toEqual([
      '--pitch',
      '0',
      '--index-rate',
      '0.5',
      '--protect',
      '0.33',
    ]);

    await fromClipMenu(page, 'Vocal', 'Double-track…');
    const harmonies = page.locator('#harmDlg');
    await harmonies.getByLabel('3rd above').check();
    await harmonies.locator('#hmGo').click();
    await expect(harmonies.locator('.tool-message')).toHaveText('2 harmony voices added', { timeout: RUN_MS });
    await page.keyboard.press('Escape');
    expect(toolStarts(served.setup, 'harmony.py').at(-1)).toEqual(expect.arrayContaining(['--voices', '3up,dbl']));

    await fromClipMenu(page, 'Vocal', 'Clean up (noise, breaths, pops)…');
    const cleanup = page.locator('#cleanDlg');
    await cleanup.locator('#clNoise').selectOption('off');
    await cleanup.locator('#clBreaths').selectOption('0');
    await cleanup.locator('#clPlosives').uncheck();
    await cleanup.locator('#clClicks').uncheck();
    await cleanup.locator('#clGo').click();
    await expect(cleanup.locator('.tool-message')).toHaveText('Choose at least one thing to clean up');
    expect(toolStarts(served.setup, 'vocalfix.py')).toHaveLength(0);
    await cleanup.locator('#clRoom').selectOption('light');
    await cleanup.locator('#clMute').uncheck();
    await cleanup.locator('#clGo').click();
    await expect(cleanup.locator('.tool-message')).toHaveText('Cleaned “Song”', { timeout: RUN_MS });
    const cleaned = toolStarts(served.setup, 'vocalfix.py')[0]!;
    expect(cleaned.slice(cleaned.indexOf('--noise'))).toEqual(['--noise', 'off', '--room', 'light', '--breaths', '0']);

    const placed = await tracks(page);
    expect(placed.map((t) => [t.name, t.color, t.mute, t.volume.toFixed(3), t.pan])).toEqual([
      ['Lead', expect.any(String), true, '1.000', 0],
      ['Cleaned vocal', '#7ddc6f', false, '1.000', 0],
      ['Harmony — 3up label', '#ffb347', false, (10 ** (-6 / 20)).toFixed(3), 0],
      ['Double — left', '#ff8fb1', false, (10 ** (-6 / 20)).toFixed(3), -0.7],
      ['Voice (anna)', '#e07ad8', false, '1.000', 0],
    ]);
    // Three tools, three undo steps.
    expect(await undoDepth(page)).toBe(3);
  });
});

test('the About box shows the version and, as text, the licence', async ({ page, host }) => {
  await openEditor(page, host.url);
  await chooseFromMenubar(page, 'Help', 'About Wavelorn…');
  const about = page.locator('#aboutDlg');
  await expect(about).toContainText(/Wavelorn \d+\.\d+\.\d+/);
  await about.locator('#aboutLicence').click();
  await expect(about.locator('.about-text')).toContainText(fs.readFileSync('LICENSE.txt', 'utf8').split('\n')[0]!);
  await page.keyboard.press('Escape');
  await expect(about).toBeHidden();
});

test.describe('stem and voice tools that fail', () => {
  const served = installed('error-text');

  test("show the host's message in the dialog and a toast, and place nothing", async ({ page }) => {
    await openEditor(page, served.setup.host.url);
    await songClip(page);
    await fromClipMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
    const stems = page.locator('#stemsDlg');
    await expect(stems.locator('.tool-info')).toHaveText('Runs on the processor');
    await stems.locator('#stGo').click();
    await expect(stems.locator('.tool-message')).toHaveText('CUDA out of memory', { timeout: RUN_MS });
    await expect(page.locator('#toast')).toHaveText('CUDA out of memory');
    await expect(stems.locator('#stGo')).toBeEnabled();
    await page.keyboard.press('Escape');

    await fromClipMenu(page, 'AI', 'Change voice…');
    const voice = page.locator('#voiceDlg');
    await expect(voice.locator('#vcModel')).toHaveValue('anna');
    await voice.locator('#vcGo').click();
    await expect(voice.locator('.tool-message')).toHaveText('The model file is damaged', { timeout: RUN_MS });
    await expect(page.locator('#toast')).toHaveText('The model file is damaged');

    expect(await trackNames(page)).toEqual(['Lead']);
    expect(await undoDepth(page)).toBe(0);
  });
});

test.describe('stem separation without its add-on', () => {
  const served = installed('wait', false);

  test('says why in the dialog, offers to install it, Separate only repeats why, and Check again finds it once installed', async ({
    page,
  }) => {
    await openEditor(page, served.setup.host.url);
    await songClip(page);
    await fromClipMenu(page, 'AI', 'Separate stems (vocals, drums…)…');
    const stems = page.locator('#stemsDlg');
    const reason = "Stem separation is an add-on that isn't installed yet.";
    await expect(stems.locator('.tool-info')).toContainText(reason);
    await expect(stems.locator('.addon-offer button')).toHaveText(['Install', 'Check again']);
    await stems.locator('#stGo').click();
    // The reason alone, as the info line's text shows it above its buttons.
    const said = await stems.locator('.tool-info').evaluate((info) => info.firstChild!.textContent);
    expect(said).toMatch(/^Stem separation is an add-on.*needed\.$/);
    await expect(page.locator('#toast')).toHaveText(said!);
    expect(toolStarts(served.setup, 'separate.py')).toEqual([]);
    expect(await trackNames(page)).toEqual(['Lead']);

    // The offer's Install asks the host for the installer (this program folder has none).
    await stems.locator('.addon-offer button', { hasText: 'Install' }).click();
    await expect(page.locator('#toast')).toContainText('"Install Stem Separation.sh" is missing');
    // Installed meanwhile, Check again finds it.
    const bin = path.join(served.setup.root, '.local/share/Kalvoren/venv/bin');
    fs.mkdirSync(bin, { recursive: true });
    fs.symlinkSync('/usr/bin/python3', path.join(bin, 'python'));
    await stems.locator('.addon-offer button', { hasText: 'Check again' }).click();
    await expect(stems.locator('.tool-info')).toHaveText('Runs on the processor');
  });
});
