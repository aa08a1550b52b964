// Exports from the running editor through the real host in browser mode: the toolbar's button, the
// dialog's own controls and keys, pickers answered by the scripted stand-in, real files read back
// here, and the editor's state read through its test hook.
import type { Page } from '@playwright/test';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';

import { expect, test } from './host';
import { chooseFromMenubar } from './menuPage';
import { fx, setProject, SR, type ProjectSpec } from './mixProject';
import { startHome, stopHomes, type Home } from './scriptedHome';

test.afterEach(stopHomes);

// 120 BPM: two beats a second. A 5 s tone that rises in level, so every frame differs from its neighbours.
const PROJECT: ProjectSpec = {
  songs: [{ id: 'song.wav', seconds: 5, bpm: null, signal: 'ramp', level: 0.15 }],
  tracks: [{}],
  clips: [{ sourceId: 'song.wav' }],
};

async function openEditor(page: Page, home: Home, markers: Array<[number, string]> = []): Promise<void> {
  await page.goto(home.host.url);
  await expect(page).toHaveTitle('Untitled — Wavelorn');
  await setProject(page, PROJECT);
  await page.evaluate((markers) => {
    wavelorn.state.markers = markers.map(([sec, name], i) => ({ id: `m${i}`, beat: sec * 2, name }));
  }, markers);
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Export mix' });
const toast = (page: Page) => page.locator('#toast');

async function openExport(page: Page): Promise<void> {
  await page.getByRole('button', { name: '⤓ Export' }).click();
  await expect(dialog(page)).toBeVisible();
}

/** The first stream of an audio file as ffprobe reads it. */
function probe(file: string): Record<string, string | number> {
  const found = JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', file], { encoding: 'utf8' }),
  ) as { streams: Array<Record<string, string | number>> };
  return found.streams[0]!;
}

/** The codec, sample rate, channels, bits and frames of a WAV file as ffprobe reads it, and its samples. */
function readWav(file: string) {
  const stream = probe(file);
  return {
    codec: stream.codec_name,
    rate: Number(stream.sample_rate),
    channels: stream.channels,
    bits: stream.bits_per_sample,
    frames: Number(stream.duration_ts),
    samples: fs.readFileSync(file).subarray(44),
  };
}

test("one WAV of the whole project, named as typed with the format's extension, read back as rendered", async ({
  page,
}) => {
  const home = await startHome('export', (root) => [['pick_save_path', `${root}/out/Party.wav`]]);
  await openEditor(page, home);
  await page.evaluate(() => wavelorn.editor.selection.add('c1'));

  // The File menu's entry is the toolbar button's command. Escape closes the dialog and leaves the
  // selection alone.
  await chooseFromMenubar(page, 'File', 'Export (WAV, MP3, mastering)…');
  await expect(dialog(page)).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog(page)).toBeHidden();
  expect(await page.evaluate(() => [...wavelorn.editor.selection])).toEqual(['c1']);

  await openExport(page);
  const form = dialog(page);
  await form.locator('#exFormat').selectOption('wav');
  await form.locator('#exBits').selectOption('24');
  await form.locator('#exRate').selectOption('48000');
  await form.locator('#exName').fill('Party.MP3');
  await expect(form.locator('#exInfo')).toHaveText('0:05 long · about 1.4 MB');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText('Exported Party.wav (1.4 MB)');
  await expect(dialog(page)).toBeHidden();

  expect(home.shown()).toEqual([
    { dialog: 'pick_save_path', suggested: 'Party.wav', filterName: 'WAV audio', extensions: ['wav'] },
  ]);
  const wav = readWav(`${home.root}/out/Party.wav`);
  // 5 s and the one frame the render adds; no effects, no tail.
  expect(wav).toMatchObject({ codec: 'pcm_s24le', rate: 48000, channels: 2, bits: 24, frames: 5 * SR + 1 });
  const rendered = await page.evaluate(async () => {
    const buffer = await wavelorn.playback.renderMix(48000, 0, 10);
    return Array.from(buffer.getChannelData(0));
  });
  const at = (frame: number) => wav.samples.readIntLE(frame * 6, 3) / 8388607;
  for (const frame of [1000, 96000, 200000, 239000]) expect(at(frame)).toBeCloseTo(rendered[frame]!, 6);
  expect(await page.evaluate(() => wavelorn.exportSettings())).toMatchObject({
    name: 'Party.MP3',
    bits: 24,
    rate: 48000,
  });
});

test('Cancel while the mix renders stops the export: nothing is written, and the dialog opens again to export', async ({
  page,
}) => {
  test.setTimeout(120_000);
  const home = await startHome('export', (root) => [
    ['pick_save_path', `${root}/out/Stopped.wav`],
    ['pick_save_path', `${root}/out/Done.wav`],
  ]);
  fs.mkdirSync(`${home.root}/out`);
  await page.goto(home.host.url);
  await expect(page).toHaveTitle('Untitled — Wavelorn');
  // 20 s through a reverb at 96 kHz: a render of several seconds, time to cancel it.
  await setProject(page, {
    songs: [{ id: 'long.wav', seconds: 20, bpm: null, signal: 'sine', level: 0.2, freq: 440 }],
    tracks: [{ fx: fx({ reverb: { on: true, size: 2.5, mix: 0.4 } }) }],
    clips: [{ sourceId: 'long.wav' }],
  });
  await openExport(page);
  const form = dialog(page);
  await form.locator('#exRate').selectOption('96000');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(form.locator('#exProgress')).toHaveText(/^Rendering mix… \d+%$/);
  await form.getByRole('button', { name: 'Cancel' }).click();
  await expect(form).toBeHidden();

  // Asked again at once, the dialog opens; it exports once the stopped render has ended, which
  // wrote nothing.
  await openExport(page);
  await expect(form.locator('#exProgress')).toHaveText('Stopping the last export…');
  await expect(form.getByRole('button', { name: 'Export…' })).toBeDisabled();
  await expect(form.getByRole('button', { name: 'Export…' })).toBeEnabled({ timeout: 60_000 });
  await expect(form.getByRole('button', { name: 'Measure loudness' })).toBeEnabled();
  await expect(form.locator('#exProgress')).toHaveText('');
  expect(fs.readdirSync(`${home.root}/out`)).toEqual([]);
  await form.locator('#exRate').selectOption('44100');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(/^Exported Done\.wav \(/, { timeout: 60_000 });
  expect(fs.readdirSync(`${home.root}/out`)).toEqual(['Done.wav']);
});

test('separate tracks at the markers: replace, keep both, cancel; joined they are the one-file export', async ({
  page,
}) => {
  const home = await startHome('export', (root) => [
    ['pick_save_path', `${root}/whole.wav`],
    ['pick_folder', `${root}/tracks`],
    ['pick_folder', `${root}/tracks`],
    ['pick_folder', `${root}/tracks`],
  ]);
  const tracks = `${home.root}/tracks`;
  fs.mkdirSync(tracks);
  fs.writeFileSync(`${tracks}/02 - A-B- live-.wav`, 'mine');
  await openEditor(page, home, [
    [1.5, 'A/B: live?'],
    [3, 'Last'],
  ]);

  await openExport(page);
  await dialog(page).locator('#exRate').selectOption('48000');
  await dialog(page).getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(/^Exported whole\.wav/);

  await openExport(page);
  await dialog(page).locator('#exSplit').selectOption('markers');
  await expect(dialog(page).locator('#exName')).toBeHidden();
  await expect(dialog(page).locator('#exInfo')).toHaveText(
    '0:05 long · about 1.4 MB · 3 tracks (01 - Intro.wav, …) into a folder you choose',
  );
  const replace = page.getByRole('dialog', { name: '“02 - A-B- live-.wav” already exists' });
  await dialog(page).getByRole('button', { name: 'Export…' }).click();
  await replace.getByRole('button', { name: 'Cancel' }).click();
  expect(fs.readdirSync(tracks)).toEqual(['02 - A-B- live-.wav']);

  await dialog(page).getByRole('button', { name: 'Export…' }).click();
  await replace.getByRole('button', { name: 'Keep both' }).click();
  await expect(toast(page)).toHaveText('Exported 3 tracks into "tracks" (1.4 MB)');
  expect(fs.readdirSync(tracks).sort()).toEqual([
    '01 - Intro.wav',
    '02 - A-B- live- (1).wav',
    '02 - A-B- live-.wav',
    '03 - Last.wav',
  ]);
  expect(fs.readFileSync(`${tracks}/02 - A-B- live-.wav`, 'utf8')).toBe('mine');

  const whole = readWav(`${home.root}/whole.wav`).samples;
  const parts = ['01 - Intro.wav', '02 - A-B- live- (1).wav', '03 - Last.wav'].map((name) =>
    readWav(`${tracks}/${name}`),
  );
  expect(parts.map((part) => part.frames)).toEqual([1.5 * SR, 1.5 * SR, 2 * SR + 1]);
  expect(Buffer.concat(parts.map((part) => part.samples)).equals(whole)).toBe(true);

  await openExport(page);
  await dialog(page).getByRole('button', { name: 'Export…' }).click();
  await page
    .getByRole('dialog', { name: '3 of these files already exist' })
    .getByRole('button', { name: 'Replace' })
    .click();
  // The toast reads as after the last export: wait for the replaced file itself.
  await expect.poll(() => fs.readFileSync(`${tracks}/02 - A-B- live-.wav`).subarray(0, 4).toString()).toBe('RIFF');
  await expect(toast(page)).toHaveText('Exported 3 tracks into "tracks" (1.4 MB)');
  expect(readWav(`${tracks}/02 - A-B- live-.wav`).frames).toBe(1.5 * SR);
});

test('track list and cue sheet byte for byte; a failed save says why and Export… works again', async ({ page }) => {
  const home = await startHome('export', (root) => [
    ['pick_save_path', `${root}/lists/Untitled - track list.txt`],
    ['pick_save_path', `${root}/lists/Untitled - track list.cue`],
    ['pick_save_path', `${root}/blocker/mix.wav`],
  ]);
  fs.writeFileSync(`${home.root}/blocker`, 'a file where a folder would be');
  await openEditor(page, home, [
    [1.5, 'Say "hi"'],
    [2, ''],
  ]);
  await openExport(page);
  await dialog(page).getByRole('button', { name: 'Save track list (.txt)…' }).click();
  await expect(toast(page)).toHaveText('Saved "Untitled - track list.txt"');
  await dialog(page).getByRole('button', { name: 'Save cue sheet (.cue)…' }).click();
  await expect(toast(page)).toHaveText('Saved "Untitled - track list.cue"');
  expect(fs.readFileSync(`${home.root}/lists/Untitled - track list.txt`, 'latin1')).toBe(
    'Untitled\r\n\r\n01. [0:00] Intro\r\n02. [0:02] Say "hi"\r\n03. [0:02] Track 3\r\n',
  );
  expect(fs.readFileSync(`${home.root}/lists/Untitled - track list.cue`, 'latin1')).toBe(
    'TITLE "Untitled"\r\nPERFORMER "Tolvanne"\r\nFILE "wavelorn-mix.wav" WAVE\r\n' +
      '  TRACK 01 AUDIO\r\n    TITLE "Intro"\r\n    INDEX 01 00:00:00\r\n' +
      `  TRACK 02 AUDIO\r\n    TITLE "Say 'hi'"\r\n    INDEX 01 00:01:38\r\n` +
      '  TRACK 03 AUDIO\r\n    TITLE "Track 3"\r\n    INDEX 01 00:02:00\r\n',
  );

  const go = dialog(page).getByRole('button', { name: 'Export…' });
  await go.click();
  await expect(dialog(page).locator('#exProgress')).toHaveText(/^Export failed: .+/);
  await expect(go).toBeEnabled();
  await expect(dialog(page)).toBeVisible();
});

/** The integrated loudness of a file as ffmpeg's EBU R128 filter measures it. */
function loudness(file: string): number {
  const run = spawnSync('ffmpeg', ['-nostats', '-i', file, '-af', 'ebur128', '-f', 'null', '-'], { encoding: 'utf8' });
  const summary = run.stderr.slice(run.stderr.lastIndexOf('Summary:'));
  return Number(/I:\s+(-?[\d.]+) LUFS/.exec(summary)![1]);
}

test('AIFF and MP3 read back, the loop region with the loop off, the form keeping each format to its choices', async ({
  page,
}) => {
  const home = await startHome('export', (root) => [
    ['pick_save_path', `${root}/loop.aiff`],
    ['pick_save_path', `${root}/loop.mp3`],
  ]);
  await openEditor(page, home);
  await page.evaluate(() => (wavelorn.editor.loop = { on: false, start: 2, end: 6 }));
  await openExport(page);
  const form = dialog(page);
  await form.locator('#exBits').selectOption('32');
  await form.locator('#exRate').selectOption('88200');
  await form.locator('#exFormat').selectOption('aiff');
  await expect(form.locator('#exBits')).toHaveValue('24');
  await expect(form.locator('#exBits option[value="32"]')).toBeDisabled();
  await form.locator('#exRange').selectOption('loop');
  await expect(form.locator('#exInfo')).toHaveText('0:02 long · about 1.0 MB');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(/^Exported loop\.aiff \(1\.0 MB\)$/);
  expect(probe(`${home.root}/loop.aiff`)).toMatchObject({
    codec_name: 'pcm_s24be',
    sample_rate: '88200',
    channels: 2,
    bits_per_sample: 24,
    duration_ts: 2 * 88200 + 1,
  });

  await openExport(page);
  await expect(form.locator('#exRange')).toHaveValue('loop');
  await form.locator('#exFormat').selectOption('mp3');
  await expect(form.locator('#exRate')).toHaveValue('44100');
  await expect(form.locator('#exBits')).toBeHidden();
  await form.locator('#exKbps').selectOption('192');
  await expect(form.locator('#exInfo')).toHaveText('0:02 long · about 0.0 MB');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(/^Exported loop\.mp3 \(0\.0 MB\)$/);
  const mp3 = probe(`${home.root}/loop.mp3`);
  expect(mp3).toMatchObject({ codec_name: 'mp3', sample_rate: '44100', channels: 2, bit_rate: '192000' });
  // The encoder adds its delay and fills the last frame.
  expect(Number(mp3.duration)).toBeGreaterThanOrEqual(2);
  expect(Number(mp3.duration)).toBeLessThan(2.1);
});

test('Normalize brings the peak to −0.3 dBFS; mastering reaches its loudness target', async ({ page }) => {
  const home = await startHome('export', (root) => [
    ['pick_save_path', `${root}/normal.wav`],
    ['pick_save_path', `${root}/stream.wav`],
  ]);
  await page.goto(home.host.url);
  await expect(page).toHaveTitle('Untitled — Wavelorn');
  await setProject(page, {
    songs: [{ id: 'tone.wav', seconds: 4, bpm: null, signal: 'sine', freq: 440, level: 0.05 }],
    tracks: [{}],
    clips: [{ sourceId: 'tone.wav' }],
  });
  await openExport(page);
  const form = dialog(page);
  await form.locator('#exBits').selectOption('32');
  await form.locator('#exNormalize').check();
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(/^Exported normal\.wav/);
  const samples = fs.readFileSync(`${home.root}/normal.wav`).subarray(44);
  let peak = 0;
  for (let i = 0; i < samples.length; i += 4) peak = Math.max(peak, Math.abs(samples.readFloatLE(i)));
  expect(20 * Math.log10(peak)).toBeCloseTo(-0.3, 4);

  await openExport(page);
  await form.locator('#exMaster').selectOption('stream');
  await expect(form.locator('#exNormalize')).toBeDisabled();
  await expect(form.locator('#exNormalize')).toHaveAttribute(
    'title',
    "Mastering sets the level — Normalize isn't needed",
  );
  await form.getByRole('button', { name: 'Measure loudness' }).click();
  await expect(form.locator('#exMeasured')).toHaveText(
    /^Mix now: -\d+\.\d LUFS, peak -\d+\.\d dBTP · mastering will make it \d+\.\d dB louder$/,
  );
  await form.locator('#exBits').selectOption('24');
  await form.getByRole('button', { name: 'Export…' }).click();
  await expect(toast(page)).toHaveText(
    /^Exported stream\.wav \(\d\.\d MB\) — mastered from -\d+\.\d to -14\.\d LUFS, peak/,
  );
  expect(loudness(`${home.root}/stream.wav`)).toBeCloseTo(-14, 0);
});
