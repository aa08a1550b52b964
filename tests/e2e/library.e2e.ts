// The library panel in the running editor: a folder of songs made here by ffmpeg, with their
// tempo and key already in the analysis cache, listed, sorted, searched, filtered to what mixes,
// previewed and put on the timeline with the pointer and keys. State is read through the page's
// test hook.
import type { Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, serveHome, test, type ServedHost } from './host';
import { chooseFromMenubar, chooseInMenu } from './menuPage';
import { homeEnv } from './testHome';
import type {} from '../../page/src/testHook';

interface Song {
  readonly path: string;
  readonly seconds: number;
  /** Null: analysed, no tempo found. */
  readonly bpm: number | null;
  readonly key: { pc: number; mode: 'major' | 'minor' } | null;
  readonly codec: string[];
}

const WAV = ['-c:a', 'pcm_s16le'];
// A name that would run script if the page ever treated file names as markup.
const HOSTILE = '<img src=x onerror=window.pwned=1>.wav';

const SONGS: readonly Song[] = [
  { path: 'Alpha.wav', seconds: 4, bpm: 128, key: { pc: 9, mode: 'minor' }, codec: WAV }, // 8A
  { path: 'Beta.mp3', seconds: 5, bpm: 124, key: { pc: 2, mode: 'minor' }, codec: ['-c:a', 'libmp3lame'] }, // 7A
  { path: 'Deep/Delta.flac', seconds: 3, bpm: 126.5, key: { pc: 11, mode: 'minor' }, codec: ['-c:a', 'flac'] }, // 10A
  { path: 'Deep/Gamma.aiff', seconds: 6, bpm: 140, key: { pc: 9, mode: 'minor' }, codec: ['-c:a', 'pcm_s16be'] }, // 8A
  { path: 'Drums/Kick Loop.wav', seconds: 2, bpm: 64, key: { pc: 0, mode: 'major' }, codec: WAV }, // 8B
  { path: HOSTILE, seconds: 2, bpm: null, key: null, codec: WAV },
];
/** Not audio: the analysis fails on it, and so does its preview. */
const BROKEN = 'broken.mp3';
/** Whole seconds, so the host's millisecond times are exact. */
const MODIFIED = new Date('2024-05-01T12:00:00Z');

interface Home {
  readonly root: string;
  readonly crate: string;
  readonly drops: string;
  readonly cache: Record<string, string>;
  readonly env: NodeJS.ProcessEnv;
  readonly script: string;
}

function makeHome(): Home {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-library-e2e-'));
  const crate = path.join(root, 'Music/Crate');
  const cache: Record<string, string> = {};
  for (const [i, song] of SONGS.entries()) {
    const file = path.join(crate, song.path);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const tone = `sin(2*PI*${220 + 40 * i}*t)*0.3*exp(-4*mod(t\\,0.5))`;
    const args = ['-v', 'error', '-y', '-f', 'lavfi', '-i', `aevalsrc=exprs=${tone}:s=22050:d=${song.seconds}`];
    execFileSync('ffmpeg', [...args, '-ac', '1', ...song.codec, file]);
    fs.utimesSync(file, MODIFIED, MODIFIED);
    const size = fs.statSync(file).size;
    cache[`kalvoren:${song.path}|${size}|${MODIFIED.getTime()}`] = JSON.stringify({
      bpm: song.bpm,
      detectedBpm: song.bpm ?? 0,
      firstBeat: 0,
      detectedFirstBeat: song.bpm === null ? null : 0,
      duration: song.seconds,
      beatmatch: true,
      beatMap: null,
      key: song.key,
      loopKind: null,
    });
  }
  fs.writeFileSync(path.join(crate, BROKEN), 'ID3 no audio here'.repeat(50));

  // For drops and the file picker: loose files and a folder with a subfolder.
  const drops = path.join(root, 'Desk');
  fs.mkdirSync(path.join(drops, 'Stack/Inner'), { recursive: true });
  for (const name of ['Loose.wav', 'Picked.wav', 'Stack/One.wav', 'Stack/Inner/Two.wav']) {
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'sine=f=330:d=1', path.join(drops, name)]);
  }
  fs.writeFileSync(path.join(drops, 'Stack/notes.txt'), 'not audio');

  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(
    script,
    JSON.stringify(Array.from({ length: 10 }, () => ({ dialog: 'pick_folder', answer: crate }))),
  );
  return { root, crate, drops, cache, env: homeEnv(root), script };
}

const idOf = (songPath: string) => `Crate/${songPath}`;

/** The editor with the analysis cache in place and the Crate folder opened from the panel. */
async function openCrate(page: Page, host: ServedHost, home: Home): Promise<void> {
  await page.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, home.cache);
  await page.goto(host.url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
  await library(page).getByRole('button', { name: '📁 Open folder' }).click();
  await expect(library(page).locator('.lib-label')).toHaveText('📂 Crate — 7 audio files');
  // The one file without a cache entry is tried and found not to decode.
  await expect(row(page, BROKEN).locator('.lib-bpm')).toHaveText('err');
}

const library = (page: Page) => page.locator('#library');
const row = (page: Page, songPath: string) =>
  page.locator(`.lib-row[data-id="${idOf(songPath).replace(/"/g, '\\"')}"]`);
const shownIds = (page: Page) => page.evaluate(() => wavelorn.libraryPanel.shownIds());
const names = async (page: Page) => (await shownIds(page)).map((id) => id.slice('Crate/'.length));

test.describe('the library panel', () => {
  test.describe.configure({ mode: 'serial' });
  const served = serveHome(makeHome);

  test('lists the songs with their cached tempo and key, sorts by the headings and searches as plain text', async ({
    page,
  }) => {
    await openCrate(page, served.host, served.home);
    const libraryOrder = [BROKEN, ...SONGS.map((s) => s.path)].sort((a, b) =>
      a.localeCompare(b, undefined, { numeric: true, sensitivity: 'base' }),
    );
    expect(await names(page)).toEqual(libraryOrder);

    const cells = (songPath: string) =>
      row(page, songPath)
        .locator('span')
        .evaluateAll((spans) => spans.map((s) => s.textContent));
    expect(await cells('Deep/Delta.flac')).toEqual(['Delta', 'Deep', '10A', '126.5', '0:03']);
    expect(await cells('Drums/Kick Loop.wav')).toEqual(['Kick Loop', 'Drums', '8B', '64', '0:02']);
    await expect(row(page, 'Alpha.wav').locator('.lib-name')).toHaveAttribute('title', 'Alpha.wav');
    await expect(row(page, 'Alpha.wav').locator('.lib-key')).toHaveAttribute('title', 'Am');
    await expect(row(page, BROKEN).locator('.lib-bpm')).toHaveAttribute('title', 'Could not decode this file');
    // A name from disk stays text: shown as it is, no element made of it, nothing run.
    expect(await cells(HOSTILE)).toEqual(['<img src=x onerror=window.pwned=1>', '', '', '?', '0:02']);
    expect(await page.locator('#library img').count()).toBe(0);
    expect(await page.evaluate(() => 'pwned' in window)).toBe(false);

    const bpm = library(page).getByRole('button', { name: /^BPM/ });
    await bpm.click();
    await expect(bpm).toHaveText('BPM ▲');
    const byTempo = ['Drums/Kick Loop.wav', 'Beta.mp3', 'Deep/Delta.flac', 'Alpha.wav', 'Deep/Gamma.aiff'];
    const noTempo = [HOSTILE, BROKEN].sort((a, b) => libraryOrder.indexOf(a) - libraryOrder.indexOf(b));
    expect(await names(page)).toEqual([...byTempo, ...noTempo]);
    await bpm.click();
    await expect(bpm).toHaveText('BPM ▼');
    expect(await names(page)).toEqual([...byTempo.reverse(), ...noTempo]);
    await bpm.click();
    await expect(bpm).toHaveText('BPM');
    expect(await names(page)).toEqual(libraryOrder);

    const search = library(page).getByPlaceholder('Search tracks…');
    await search.pressSequentially('DRUMS');
    expect(await names(page)).toEqual(['Drums/Kick Loop.wav']);
    await search.fill('crate/deep');
    expect(await names(page)).toEqual(['Deep/Delta.flac', 'Deep/Gamma.aiff']);
    // Plain text, never a pattern.
    await search.fill('.*');
    await expect(library(page).locator('.lib-message')).toHaveText('No matches.');
    expect(await names(page)).toEqual([]);
    await search.fill('=x o');
    expect(await names(page)).toEqual([HOSTILE]);
  });

  test('the match filter keeps the reference it started with while the selection changes', async ({ page }) => {
    await openCrate(page, served.host, served.home);
    const match = library(page).getByRole('button', { name: '≈ Show matches' });
    const toast = page.locator('#toast');
    await expect(match).toHaveAttribute(
      'title',
      'Show only songs that mix well with the selected song (similar tempo, compatible key)',
    );
    await match.click();
    await expect(toast).toHaveText('Select a clip or a library song first, then click Show matches.');
    await expect(match).not.toHaveClass(/\bon\b/);

    await row(page, 'Alpha.wav').locator('.lib-name').click();
    await expect(row(page, 'Alpha.wav')).toHaveClass(/active/);
    await match.click();
    await expect(toast).toHaveText('Songs that mix with "Alpha" (128 BPM, 8A)');
    await expect(match).toHaveClass(/\bon\b/);
    await expect(match).toHaveAttribute('title', 'Showing songs that mix with "Alpha". Click to show all.');
    const mixing = ['Alpha.wav', 'Beta.mp3', 'Drums/Kick Loop.wav'];
    expect(await names(page)).toEqual(mixing);

    // Another song becomes active; the filter still shows what mixes with Alpha.
    await row(page, 'Beta.mp3').locator('.lib-name').click();
    await expect(row(page, 'Beta.mp3')).toHaveClass(/active/);
    await expect(row(page, 'Alpha.wav')).not.toHaveClass(/active/);
    expect(await page.evaluate(() => wavelorn.libraryPanel.activeLibId())).toBe(idOf('Beta.mp3'));
    expect(await names(page)).toEqual(mixing);

    await match.click();
    await expect(match).not.toHaveClass(/\bon\b/);
    expect(await names(page)).toHaveLength(7);
    // Now from Beta, 7A: only Alpha (8A) mixes; Delta's 10A is three steps away and the kick's 8B
    // is not Beta's relative major.
    await match.click();
    await expect(toast).toHaveText('Songs that mix with "Beta" (124 BPM, 7A)');
    expect(await names(page)).toEqual(['Alpha.wav', 'Beta.mp3']);
  });

  test('double-click and the row menu put a song on a new track at the playhead', async ({ page }) => {
    await openCrate(page, served.host, served.home);
    await page.evaluate(() => (wavelorn.editor.playhead = 8));
    await row(page, 'Alpha.wav').locator('.lib-name').dblclick();
    await expect(page.locator('#toast')).toHaveText('Project tempo set to 128 BPM from "Alpha"');
    await expect(row(page, 'Alpha.wav')).toHaveClass(/used/);

    await row(page, 'Beta.mp3').locator('.lib-key').click({ button: 'right' });
    await expect(row(page, 'Beta.mp3')).toHaveClass(/active/);
    await page.getByRole('menuitem', { name: 'Add to the timeline at the playhead' }).click();
    await expect(row(page, 'Beta.mp3')).toHaveClass(/used/);

    const placed = await page.evaluate(() => ({
      tracks: wavelorn.state.tracks.map((t) => t.name),
      clips: wavelorn.state.clips.map((c) => ({
        song: c.sourceId,
        track: wavelorn.state.tracks.findIndex((t) => t.id === c.trackId),
        start: c.startBeat,
      })),
    }));
    expect(placed).toEqual({
      tracks: ['Alpha', 'Beta'],
      clips: [
        { song: idOf('Alpha.wav'), track: 0, start: 8 },
        { song: idOf('Beta.mp3'), track: 1, start: 8 },
      ],
    });
    // A double-click on the preview button previews; it places nothing.
    await row(page, 'Deep/Delta.flac').locator('.lib-play').dblclick();
    expect(await page.evaluate(() => wavelorn.state.clips.length)).toBe(2);

    // The row menu's file items are the clips' own, and speak of the row's song even while a clip
    // of another song is selected.
    await page.evaluate(() => wavelorn.editor.selection.add(wavelorn.state.clips[0]!.id));
    await row(page, 'Deep/Delta.flac').click({ button: 'right' });
    await chooseInMenu(page, 'Copy file location');
    await expect(page.locator('#toast')).toHaveText(/^(Copied: )?\/.*\/Music\/Crate\/Deep\/Delta\.flac$/);
  });

  test('previews the AIFF, then another song takes over, and the last click wins over a slower read', async ({
    page,
  }) => {
    await openCrate(page, served.host, served.home);
    const preview = () => page.evaluate(() => wavelorn.libraryPanel.preview());
    const play = (songPath: string) => row(page, songPath).locator('.lib-play');

    await play('Deep/Gamma.aiff').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Deep/Gamma.aiff'), playing: true });
    await expect(play('Deep/Gamma.aiff')).toHaveText('❚❚');
    await expect(play('Deep/Gamma.aiff')).toHaveClass(/lit/);
    await expect.poll(async () => (await preview()).time).toBeGreaterThan(0.3);
    // The AIFF was decoded for its WAV copy and given back: no clip uses it.
    expect(await page.evaluate(() => wavelorn.editor.sources.get('Crate/Deep/Gamma.aiff')!.buffer)).toBeNull();

    await play('Alpha.wav').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Alpha.wav'), playing: true });
    await expect(play('Deep/Gamma.aiff')).toHaveText('▶');
    await expect(play('Deep/Gamma.aiff')).not.toHaveClass(/lit/);
    await play('Alpha.wav').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Alpha.wav'), playing: false });
    await expect(play('Alpha.wav')).toHaveText('▶');

    // Delta's file comes slowly; Beta, clicked after it, plays and Delta never takes over.
    let delayed = 0;
    await page.route('**/cmd/read_file', async (route) => {
      if ((route.request().postDataJSON() as { path: string }).path.endsWith('Delta.flac')) {
        delayed++;
        await new Promise((resolve) => setTimeout(resolve, 1500));
      }
      await route.continue();
    });
    await play('Deep/Delta.flac').click();
    await play('Beta.mp3').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Beta.mp3'), playing: true });
    await expect.poll(() => delayed).toBe(1);
    await page.waitForTimeout(2000);
    expect(await preview()).toMatchObject({ id: idOf('Beta.mp3'), playing: true });

    // The row menu says what a click on the button would do.
    await row(page, 'Beta.mp3').click({ button: 'right' });
    await expect(page.getByRole('menu').getByRole('menuitem')).toHaveText([
      'Add to the timeline at the playhead',
      'Stop preview',
      'Show in folder',
      'Copy file location',
    ]);
    await page.getByRole('menuitem', { name: 'Stop preview' }).click();
    await expect.poll(preview).toMatchObject({ id: idOf('Beta.mp3'), playing: false });

    // The arrangement starting to play pauses the preview.
    await play('Beta.mp3').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Beta.mp3'), playing: true });
    await page.locator('#playBtn').click();
    await expect.poll(preview).toMatchObject({ id: idOf('Beta.mp3'), playing: false });
    await expect(play('Beta.mp3')).toHaveText('▶');
    await page.locator('#stopBtn').click();

    await play(BROKEN).click();
    await expect(page.locator('#toast')).toHaveText('This file cannot be previewed');
  });

  test('files and a folder dropped on the list join the library, and so do picked files', async ({ page }) => {
    await openCrate(page, served.host, served.home);
    const list = library(page).locator('.lib-table');
    const cdp = await page.context().newCDPSession(page);
    const box = (await list.boundingBox())!;
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = {
      items: [],
      files: [path.join(served.home.drops, 'Loose.wav'), path.join(served.home.drops, 'Stack')],
      dragOperationsMask: 1,
    };
    await cdp.send('Input.dispatchDragEvent', { type: 'dragEnter', ...at, data });
    await cdp.send('Input.dispatchDragEvent', { type: 'dragOver', ...at, data });
    await expect(list).toHaveClass(/drop-target/);
    await cdp.send('Input.dispatchDragEvent', { type: 'drop', ...at, data });
    await expect(list).not.toHaveClass(/drop-target/);
    // The folder was walked to the bottom, its text file left out; the folder's label stays.
    await expect
      .poll(async () => (await shownIds(page)).slice(7).sort())
      .toEqual(['Loose.wav', 'Stack/Inner/Two.wav', 'Stack/One.wav']);
    await expect(library(page).locator('.lib-label')).toHaveText('📂 Crate — 7 audio files');

    const chooser = page.waitForEvent('filechooser');
    await library(page).getByRole('button', { name: '+ Files' }).click();
    const files = ['Picked.wav', 'Loose.wav', 'Stack/notes.txt'].map((name) => path.join(served.home.drops, name));
    await (await chooser).setFiles(files);
    // Loose.wav again is the same song; the text file is no audio.
    await expect.poll(async () => (await shownIds(page)).slice(10)).toEqual(['Picked.wav']);
    expect(await page.evaluate(() => wavelorn.state.clips.length)).toBe(0);

    // The File menu's "Add music files…" is the same command as "+ Files".
    const again = page.waitForEvent('filechooser');
    await chooseFromMenubar(page, 'File', 'Add music files…');
    await (await again).setFiles([path.join(served.home.drops, 'Stack/One.wav')]);
    await expect.poll(async () => (await shownIds(page)).slice(10)).toEqual(['Picked.wav', 'One.wav']);
  });
});
