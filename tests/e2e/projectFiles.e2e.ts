// Projects saved, opened, found again and recovered in the running editor, through the real host
// in browser mode: real files in a home of the test's own, pickers answered by the scripted
// stand-in, the page's own buttons, keys and dialogs, and its state read through the test hook.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';
import { deflateRawSync, inflateRawSync } from 'node:zlib';

import { expect, test } from './host';
import { startHome, stopHomes, type Home } from './scriptedHome';
import { floatWavBytes } from '../../page/src/audio/testing/floatWav';
import type {} from '../../page/src/testHook';

type Desktop = typeof import('../../page/desktop');

test.afterEach(stopHomes);

/** A short float WAV; its length sets its size, so songs of other lengths differ in size. */
function song(file: string, seconds: number): number {
  const sr = 8000;
  const channel = Float32Array.from({ length: Math.round(seconds * sr) }, (_, i) => 0.3 * Math.sin(i / 5));
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, floatWavBytes({ sr, channels: [channel] }));
  return fs.statSync(file).size;
}

interface SongEntry {
  id: string;
  name?: string;
  path?: string;
  folder?: string | null;
  size?: number | null;
  bpm?: number | null;
  absPath?: string | null;
}

/** A project file as the program writes it, with one clip per listed song (or the clips given). */
function projectFile(
  file: string,
  songs: SongEntry[],
  options: { clips?: Array<Record<string, unknown>>; mutedSecond?: boolean } = {},
): void {
  const tracks = [
    { id: 't1', name: 'Track 1', color: '#4fb3ff', volume: 1, pan: 0, mute: false, solo: false },
    { id: 't2', name: 'Track 2', color: '#ff8a4f', volume: 1, pan: 0, mute: !!options.mutedSecond, solo: false },
  ];
  const clips =
    options.clips ??
    songs.map((entry, i) => ({
      id: `c${10 + i}`,
      trackId: i === 1 ? 't2' : 't1',
      sourceId: entry.id,
      startBeat: 4 * i,
      offset: 0.125,
      length: 0.5,
      gain: 1,
    }));
  const sources = songs.map((entry) => {
    const name = entry.name ?? entry.id.split('/').at(-1)!;
    return {
      ...{ id: entry.id, name, path: entry.path ?? name, folder: entry.folder ?? null, size: entry.size ?? null },
      ...{ lastModified: 1, serverPath: null, bpm: entry.bpm ?? null, detectedBpm: entry.bpm ?? null },
      ...{ firstBeat: 0, detectedFirstBeat: 0, markA: null, beatmatch: false, duration: null, beatMap: null },
      ...{ key: null, stemOf: null, loopKind: null, absPath: entry.absPath ?? null, projPath: null },
    };
  });
  const document = { app: 'Kalvoren', version: 1, project: { bpm: 120, tracks, clips }, view: {}, sources };
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const header = Buffer.from([...Buffer.from('KALVOREN'), 1, 1, 0, 0]);
  fs.writeFileSync(file, Buffer.concat([header, deflateRawSync(JSON.stringify(document))]));
}

function readProject(file: string): {
  sources: Array<{ id: string; name: string; absPath: string | null; projPath: string | null; size: number }>;
  project: { clips: Array<{ id: string; startBeat: number; offset: number; sourceId: string }> };
} {
  const bytes = fs.readFileSync(file);
  expect([...bytes.subarray(0, 12)]).toEqual([...Buffer.from('KALVOREN'), 1, 1, 0, 0]);
  return JSON.parse(inflateRawSync(bytes.subarray(12)).toString('utf8'));
}

async function openEditor(page: Page, home: Home): Promise<void> {
  await page.goto(home.host.url);
  // Set by the start itself (the page's own title is "Wavelorn"): its keys and buttons work now.
  await expect(page).toHaveTitle('Untitled — Wavelorn');
}

/** Each clip with the file it plays (null when it has none) and the file's tempo. */
function clipFiles(page: Page) {
  return page.evaluate(() =>
    wavelorn.state.clips.map((clip) => {
      const src = wavelorn.editor.sources.get(clip.sourceId);
      return { id: clip.id, file: src?.file?.path ?? null, missing: !!src?.missing, bpm: src?.bpm ?? null };
    }),
  );
}

/** A track with every default, for an editor that has none yet. */
const TRACK = {
  ...{ id: 't1', name: 'Track 1', color: '#4fb3ff', volume: 1, pan: 0, mute: false, solo: false },
  fx: {
    ...{ eq: { bass: 0, treble: 0 }, filter: 0, vocal: { preset: 'off', amount: 1 } },
    ...{ echo: { on: false, time: 0.75, feedback: 0.4, mix: 0.35 }, reverb: { on: false, size: 2.5, mix: 0.3 } },
  },
};

/** Places a file on disk as a new clip on the first track, as dropping it on the timeline will. */
async function placeSong(page: Page, file: string, clipId: string): Promise<void> {
  await page.evaluate(
    async ({ file, clipId, size, bridge, track }) => {
      const { DesktopFile } = (await import(bridge)) as Desktop;
      const name = file.split('/').at(-1)!;
      const src = wavelorn.makeSource(new DesktopFile(file, name, size, 1), name);
      const { state } = wavelorn;
      wavelorn.edit({ tracks: true, clips: true }, () => {
        if (state.tracks.length === 0) state.tracks.push(track);
        const trackId = state.tracks[0]!.id;
        state.clips.push({ id: clipId, trackId, sourceId: src.id, startBeat: 0, offset: 0, length: 0.5, gain: 1 });
      });
    },
    { file, clipId, size: fs.statSync(file).size, bridge: '/desktop.js', track: TRACK },
  );
}

/** Moves the first clip a beat on: an edit that leaves the project unsaved. */
async function moveAClip(page: Page): Promise<void> {
  await page.evaluate(() => wavelorn.edit({ clips: true }, () => (wavelorn.state.clips[0]!.startBeat += 1)));
}

const toast = (page: Page) => page.locator('#toast');
const dialog = (page: Page, title: string) => page.getByRole('dialog', { name: title });

test.describe('saving', () => {
  test('puts the project and its songs, muted ones too, in a folder named after it; a folder of that name is kept', async ({
    page,
  }) => {
    const home = await startHome(
      'projects',
      (root) => [
        ['pick_open_file', `${root}/Projects/Start.kalvoren`],
        ['pick_save_path', `${root}/Desktop/My Mix.kalvoren`],
        ['pick_save_path', `${root}/Desktop/My Mix/My Mix.kalvoren`],
      ],
      (root) => {
        song(`${root}/Music/Lib/a.wav`, 0.6);
        song(`${root}/Music/Lib/b.wav`, 0.7);
        projectFile(
          `${root}/Projects/Start.kalvoren`,
          [
            { id: 'Lib/a.wav', folder: 'Lib', path: 'a.wav', absPath: `${root}/Music/Lib/a.wav` },
            { id: 'Lib/b.wav', folder: 'Lib', path: 'b.wav', absPath: `${root}/Music/Lib/b.wav` },
          ],
          { mutedSecond: true },
        );
      },
    );
    const { root } = home;
    await openEditor(page, home);
    await page.getByRole('button', { name: 'Open', exact: true }).click();
    await expect(toast(page)).toHaveText('Opened "Start"');

    await page.getByRole('button', { name: 'Save as…' }).click();
    const question = dialog(page, 'Save the songs with the project?');
    await expect(question).toContainText(
      `Make a folder for this project and put the project and copies of its 2 song files (including ones on muted tracks) in it: ${root}/Desktop/My Mix. Then everything stays together`,
    );
    await question.getByRole('button', { name: 'Make a project folder with the songs' }).click();
    await expect(toast(page)).toHaveText(`Saved "My Mix" with 2 songs in its folder (${root}/Desktop/My Mix)`);
    expect(fs.readdirSync(`${root}/Desktop`)).toEqual(['My Mix']);
    expect(fs.readdirSync(`${root}/Desktop/My Mix`).sort()).toEqual(['My Mix.kalvoren', 'a.wav', 'b.wav']);
    const saved = readProject(`${root}/Desktop/My Mix/My Mix.kalvoren`);
    expect(saved.sources.map((entry) => entry.projPath)).toEqual(['a.wav', 'b.wav']);
    expect(await page.title()).toBe('My Mix — Wavelorn');

    // Saved as My Mix inside the folder My Mix: that folder is the project folder.
    // The save's title comes before its flow has ended, and keys do nothing while a save runs.
    const songsQuestion = dialog(page, 'Save the songs with the project?');
    await expect(async () => {
      await page.keyboard.press('Control+Shift+S');
      await expect(songsQuestion).toBeVisible({ timeout: 1000 });
    }).toPass();
    await songsQuestion.getByRole('button', { name: 'Make a project folder with the songs' }).click();
    await expect(toast(page)).toHaveText(`Saved "My Mix" with 2 songs in its folder (${root}/Desktop/My Mix)`);
    expect(fs.readdirSync(`${root}/Desktop/My Mix`).sort()).toEqual(['My Mix.kalvoren', 'a.wav', 'b.wav']);
  });

  test('does not ask again about a song declined; Save as asks afresh and copies every song', async ({ page }) => {
    const home = await startHome(
      'projects',
      (root) => [
        ['pick_open_file', `${root}/Projects/Start.kalvoren`],
        ['pick_save_path', `${root}/Sets/Set.kalvoren`],
        ['pick_save_path', `${root}/Sets/Set/Set.kalvoren`],
      ],
      (root) => {
        song(`${root}/Music/a.wav`, 0.6);
        song(`${root}/Music/new.wav`, 0.8);
        projectFile(`${root}/Projects/Start.kalvoren`, [{ id: 'a.wav', absPath: `${root}/Music/a.wav` }]);
      },
    );
    const { root } = home;
    await openEditor(page, home);
    await page.keyboard.press('Control+O');
    await expect(toast(page)).toHaveText('Opened "Start"');
    // The save's title comes before its flow has ended, and keys do nothing while a save runs.
    const songsQuestion = dialog(page, 'Save the songs with the project?');
    await expect(async () => {
      await page.keyboard.press('Control+Shift+S');
      await expect(songsQuestion).toBeVisible({ timeout: 1000 });
    }).toPass();
    await songsQuestion.getByRole('button', { name: 'Make a project folder with the songs' }).click();
    await expect(toast(page)).toHaveText(`Saved "Set" with 1 song in its folder (${root}/Sets/Set)`);

    await placeSong(page, `${root}/Music/new.wav`, 'c99');
    await page.getByRole('button', { name: '💾 Save' }).click();
    const fresh = dialog(page, 'Add the new song to the project folder?');
    await expect(fresh).toContainText(
      `This song isn't in the project folder yet: “new”. Copy it into ${root}/Sets/Set?`,
    );
    await fresh.getByRole('button', { name: 'No, just save' }).click();
    await expect(toast(page)).toHaveText(`Saved "Set" with 1 song in its folder (${root}/Sets/Set)`);
    expect(fs.existsSync(`${root}/Sets/Set/new.wav`)).toBe(false);

    await moveAClip(page);
    await page.keyboard.press('Control+S');
    await expect(page).toHaveTitle('Set — Wavelorn');
    await expect(page.getByRole('dialog')).toHaveCount(0);

    // The save's title comes before its flow has ended, and keys do nothing while a save runs.
    const songsAgain = dialog(page, 'Save the songs with the project?');
    await expect(async () => {
      await page.keyboard.press('Control+Shift+S');
      await expect(songsAgain).toBeVisible({ timeout: 1000 });
    }).toPass();
    await songsAgain.getByRole('button', { name: 'Make a project folder with the songs' }).click();
    await expect(toast(page)).toHaveText(`Saved "Set" with 2 songs in its folder (${root}/Sets/Set)`);
    expect(fs.readdirSync(`${root}/Sets/Set`).sort()).toEqual(['Set.kalvoren', 'a.wav', 'new.wav']);
    expect(home.shown().map((shown) => shown.dialog)).toEqual(['pick_open_file', 'pick_save_path', 'pick_save_path']);
  });

  test('asks nothing about songs for a project without clips', async ({ page }) => {
    const home = await startHome('projects', (root) => [['pick_save_path', `${root}/Empty.kalvoren`]]);
    await openEditor(page, home);
    await page.keyboard.press('Control+S');
    await expect(toast(page)).toHaveText('Saved "Empty"');
    await expect(page.getByRole('dialog')).toHaveCount(0);
    expect(readProject(`${home.root}/Empty.kalvoren`).sources).toEqual([]);
    expect(home.shown()).toEqual([
      {
        dialog: 'pick_save_path',
        filterName: 'Wavelorn project',
        extensions: ['kalvoren'],
        suggested: 'Untitled.kalvoren',
      },
    ]);
  });
});

test.describe('opening', () => {
  test('finds the songs of a moved library by path, then by name and size, then by name; not at a saved path of another size', async ({
    page,
  }) => {
    const home = await startHome(
      'projects',
      (root) => [
        ['pick_open_file', `${root}/Sets/Moved.kalvoren`],
        ['pick_folder', `${root}/NewDisk/Lib`],
      ],
      (root) => {
        const kick = song(`${root}/NewDisk/Lib/Drums/kick.wav`, 0.5);
        // The same name and size elsewhere in the folder: the path decides.
        song(`${root}/NewDisk/Lib/kick.wav`, 0.5);
        song(`${root}/NewDisk/Lib/Other/bass.wav`, 0.9);
        const bass = song(`${root}/NewDisk/Lib/Keep/bass.wav`, 0.7);
        song(`${root}/NewDisk/Lib/pad.wav`, 1.1);
        // Where bass.wav was saved there is now another file of that name.
        song(`${root}/Old/Lib/bass.wav`, 0.4);
        projectFile(`${root}/Sets/Moved.kalvoren`, [
          { id: 'Lib/Drums/kick.wav', folder: 'Lib', path: 'Drums/kick.wav', size: kick },
          { id: 'Lib/bass.wav', folder: 'Lib', path: 'bass.wav', size: bass, absPath: `${root}/Old/Lib/bass.wav` },
          // Moved within the library and changed: only its name is left to go by.
          { id: 'Lib/Pads/pad.wav', folder: 'Lib', path: 'Pads/pad.wav', size: 12345 },
        ]);
      },
    );
    const { root } = home;
    await openEditor(page, home);
    await page.getByRole('button', { name: 'Open', exact: true }).click();
    const locate = dialog(page, "Find the project's audio");
    await expect(locate).toContainText(
      "Projects don't store the songs themselves. These files haven't been found yet:",
    );
    await expect(locate.getByRole('listitem')).toHaveText([
      'kick.wav — was in “Lib”',
      'bass.wav — was in “Lib”',
      'pad.wav — was in “Lib”',
    ]);
    await locate.getByRole('button', { name: '📁 Find in a folder…' }).click();
    // Everything found: the dialog closes by itself.
    await expect(locate).toHaveCount(0);
    await expect(toast(page)).toHaveText('Opened "Moved"');
    expect((await clipFiles(page)).map((clip) => clip.file)).toEqual([
      `${root}/NewDisk/Lib/Drums/kick.wav`,
      `${root}/NewDisk/Lib/Keep/bass.wav`,
      `${root}/NewDisk/Lib/pad.wav`,
    ]);
  });

  test('opens without two missing songs, keeps their clips and, saved again, their entries; new ids pass the loaded ones', async ({
    page,
  }) => {
    const home = await startHome(
      'projects',
      (root) => [['pick_open_file', `${root}/Sets/Gaps.kalvoren`]],
      (root) => {
        song(`${root}/Music/here.wav`, 0.6);
        projectFile(
          `${root}/Sets/Gaps.kalvoren`,
          [
            { id: 'here.wav', absPath: `${root}/Music/here.wav` },
            { id: 'gone.wav', size: 4000, bpm: 97.5, absPath: `${root}/Music/gone.wav` },
            { id: 'lost.mp3', size: 5000, bpm: 132, absPath: `${root}/Music/lost.mp3` },
          ],
          {
            clips: [
              { id: 'c2', trackId: 't1', sourceId: 'here.wav', startBeat: 0, offset: 0, length: 0.5, gain: 1 },
              { id: 'c3', trackId: 't1', sourceId: 'gone.wav', startBeat: 8, offset: 1.5, length: 2, gain: 1 },
              {
                id: 'c4',
                trackId: 't2',
                sourceId: 'lost.mp3',
                startBeat: 12.5,
                offset: 0,
                length: 3,
                gain: 1,
                group: 'g50',
              },
            ],
          },
        );
      },
    );
    const file = `${home.root}/Sets/Gaps.kalvoren`;
    const before = readProject(file);
    await openEditor(page, home);
    await page.keyboard.press('Control+O');
    const locate = dialog(page, "Find the project's audio");
    await expect(locate.getByRole('listitem')).toHaveText(['gone.wav', 'lost.mp3']);
    await locate.getByRole('button', { name: 'Open without them' }).click();
    await expect(toast(page)).toHaveText('Opened "Gaps" — 2 clips are missing audio');
    expect(await clipFiles(page)).toEqual([
      { id: 'c2', file: `${home.root}/Music/here.wav`, missing: false, bpm: null },
      { id: 'c3', file: null, missing: true, bpm: 97.5 },
      { id: 'c4', file: null, missing: true, bpm: 132 },
    ]);
    // The clip group g50 is the newest id: the next one is numbered above it.
    expect(await page.evaluate(() => wavelorn.nextUid())).toBe(51);

    await moveAClip(page);
    await page.keyboard.press('Control+S');
    await expect(toast(page)).toHaveText('Saved "Gaps"');
    const after = readProject(file);
    const entry = (id: string) => before.sources.find((s) => s.id === id);
    expect(after.sources.filter((s) => s.id !== 'here.wav')).toEqual([entry('gone.wav'), entry('lost.mp3')]);
    expect(after.project.clips.map(({ startBeat, offset }) => [startBeat, offset])).toEqual([
      [1, 0],
      [8, 1.5],
      [12.5, 0],
    ]);
  });

  test('keeps each of two songs of one name on its own clips, whichever is found first', async ({ page, context }) => {
    const home = await startHome(
      'projects',
      (root) => [
        ['pick_save_path', `${root}/Sets/Twins.kalvoren`],
        ['pick_open_file', `${root}/Sets/Twins.kalvoren`],
        ['pick_folder', `${root}/Moved`],
      ],
      (root) => {
        song(`${root}/A/Intro.wav`, 0.6);
        song(`${root}/B/Intro.wav`, 0.9);
      },
    );
    const { root } = home;
    await openEditor(page, home);
    await placeSong(page, `${root}/A/Intro.wav`, 'c1');
    await placeSong(page, `${root}/B/Intro.wav`, 'c2');
    await page.evaluate(() => {
      const [a, b] = wavelorn.state.clips.map((clip) => wavelorn.editor.sources.get(clip.sourceId)!);
      wavelorn.setSourceBpm(a!, 100);
      wavelorn.setSourceBpm(b!, 140);
    });
    expect(await page.evaluate(() => wavelorn.state.clips.map((clip) => clip.sourceId))).toEqual([
      'Intro.wav',
      'Intro.wav (2)',
    ]);
    await page.keyboard.press('Control+S');
    await dialog(page, 'Save the songs with the project?')
      .getByRole('button', { name: 'No, just the project' })
      .click();
    await expect(toast(page)).toHaveText('Saved "Twins"');

    // The first song moves away; opened in a fresh editor, the second is found first.
    fs.renameSync(`${root}/A`, `${root}/Moved`);
    await page.close();
    const fresh = await context.newPage();
    await openEditor(fresh, home);
    await fresh.keyboard.press('Control+O');
    await dialog(fresh, "Find the project's audio").getByRole('button', { name: '📁 Find in a folder…' }).click();
    await expect(toast(fresh)).toHaveText('Opened "Twins"');
    expect(await clipFiles(fresh)).toEqual([
      { id: 'c1', file: `${root}/Moved/Intro.wav`, missing: false, bpm: 100 },
      { id: 'c2', file: `${root}/B/Intro.wav`, missing: false, bpm: 140 },
    ]);
  });
});

/**
 * The project "Live" opened in an editor whose clock the test runs; `first` runs before it is
 * opened. Then a clip is moved, and the autosave timer has fired.
 */
async function liveWithChanges(page: Page, first: () => Promise<void> = async () => {}): Promise<Home> {
  const home = await startHome(
    'projects',
    (root) => [['pick_open_file', `${root}/Sets/Live.kalvoren`]],
    (root) => {
      song(`${root}/Music/a.wav`, 0.6);
      projectFile(`${root}/Sets/Live.kalvoren`, [{ id: 'a.wav', absPath: `${root}/Music/a.wav` }]);
    },
  );
  await page.clock.install();
  await openEditor(page, home);
  await first();
  await page.keyboard.press('Control+O');
  await expect(toast(page)).toHaveText('Opened "Live"');
  await moveAClip(page);
  await page.clock.runFor(60_000);
  return home;
}

test.describe('recovery and closing', () => {
  test('recovers the work of a page killed mid-edit, marked unsaved, with its record kept', async ({
    page,
    context,
  }) => {
    const home = await liveWithChanges(page);
    const record = await page.evaluate(() => localStorage.getItem('kalvoren:autosave'));
    expect(JSON.parse(record!)).toMatchObject({ name: 'Live', path: `${home.root}/Sets/Live.kalvoren` });
    await page.close({ runBeforeUnload: false });

    const again = await context.newPage();
    await again.goto(home.host.url);
    const question = dialog(again, 'Recover unsaved work?');
    await expect(question).toContainText(
      /^Recover unsaved work\?Wavelorn didn't close properly last time\. There are unsaved changes to “Live” \(1 clip\) from \S+ \d{1,2}:\d\d\./,
    );
    // The start marked the project saved without deleting the record, and keys do nothing here.
    const kept = await again.evaluate(() => JSON.parse(localStorage.getItem('kalvoren:autosave')!));
    expect(kept).toMatchObject({ name: 'Live', data: { project: { clips: [{ startBeat: 1 }] } } });
    await again.keyboard.press('Enter');
    await again.keyboard.press('Escape');
    await expect(question).toBeVisible();
    // Nor do Ctrl+S and Ctrl+O, which work everywhere else: no save, no picker.
    const file = fs.readFileSync(`${home.root}/Sets/Live.kalvoren`);
    const pickers = home.shown().length;
    await again.keyboard.press('Control+s');
    await again.keyboard.press('Control+o');
    await expect(question).toBeVisible();
    expect(home.shown()).toHaveLength(pickers);
    expect(fs.readFileSync(`${home.root}/Sets/Live.kalvoren`).equals(file)).toBe(true);

    await question.getByRole('button', { name: 'Recover' }).click();
    await expect(toast(again)).toHaveText('Recovered “Live” — press Ctrl+S to save it');
    await expect(again).toHaveTitle('• Live — Wavelorn');
    expect(await again.evaluate(() => wavelorn.state.clips.map((clip) => clip.startBeat))).toEqual([1]);
    expect(await again.evaluate(() => wavelorn.session.projectHandle?.path)).toBe(`${home.root}/Sets/Live.kalvoren`);
    expect(await again.evaluate(() => localStorage.getItem('kalvoren:autosave'))).not.toBeNull();
  });

  test("closing with changes: Cancel and Escape keep them, Don't Save lets go and leaves no record", async ({
    page,
  }) => {
    await liveWithChanges(page, async () => {
      // Nothing unsaved: nothing to ask.
      expect(await page.evaluate(() => wavelorn.okToClose())).toBe(true);
    });
    const askClose = () =>
      page.evaluate(() => {
        (globalThis as Record<string, unknown>).closing = wavelorn.okToClose();
      });
    const answer = () => page.evaluate(() => (globalThis as Record<string, unknown>).closing as Promise<boolean>);
    const question = dialog(page, 'Save changes to “Live”?');

    await askClose();
    await expect(question).toContainText(
      "You've made changes since this project was last saved. Save them before closing?",
    );
    await expect(question.getByRole('button', { name: 'Save', exact: true })).toBeFocused();
    await question.getByRole('button', { name: 'Cancel' }).click();
    expect(await answer()).toBe(false);
    await askClose();
    await page.keyboard.press('Escape');
    expect(await answer()).toBe(false);
    expect(await page.evaluate(() => wavelorn.session.unsaved)).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('kalvoren:autosave'))).not.toBeNull();

    await askClose();
    await question.getByRole('button', { name: "Don't Save" }).click();
    expect(await answer()).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('kalvoren:autosave'))).toBeNull();
  });
});

test('the recent list keeps the last 10 projects, a path once in any letter case, and drops one that is gone', async ({
  page,
}) => {
  const names = [...Array.from({ length: 11 }, (_, i) => `Set ${i + 1}`), 'SET 3'];
  const home = await startHome(
    'projects',
    (root) => names.map((name) => ['pick_open_file', `${root}/Sets/${name}.kalvoren`]),
    (root) => {
      for (const name of names) projectFile(`${root}/Sets/${name}.kalvoren`, []);
    },
  );
  await openEditor(page, home);
  const recent = page.getByRole('button', { name: '▾' }).and(page.locator('[data-command="file.recent"]'));
  await recent.click();
  await expect(page.getByRole('menu').getByRole('menuitem')).toHaveText(['No recent projects yet — open or save one']);

  for (const name of names) {
    await page.getByRole('button', { name: 'Open', exact: true }).click();
    await expect(toast(page)).toHaveText(`Opened "${name}"`);
  }
  fs.rmSync(`${home.root}/Sets/Set 11.kalvoren`);
  await recent.click();
  const where = `${path.basename(home.root)}\\Sets`;
  const items = page.getByRole('menu').getByRole('menuitem');
  await expect(items).toHaveText([
    `SET 3${where}`,
    `Set 11  (not found)${where}`,
    ...['Set 10', 'Set 9', 'Set 8', 'Set 7', 'Set 6', 'Set 5', 'Set 4', 'Set 2'].map((name) => `${name}${where}`),
    'Clear the recent list',
  ]);
  await items.nth(1).click();
  await expect(toast(page)).toHaveText(
    `"Set 11" isn't at ${home.root}/Sets/Set 11.kalvoren any more — removed it from the list`,
  );
  await recent.click();
  await expect(items).toHaveCount(10);
  await page.getByRole('menuitem', { name: 'Clear the recent list' }).click();
  await expect(toast(page)).toHaveText('Recent list cleared');
});
