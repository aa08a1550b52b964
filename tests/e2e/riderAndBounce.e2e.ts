// The vocal rider and bounce in the running editor, on the real host in browser mode: songs made
// here, clips picked with the pointer, the Vocal, Clip and lane menus clicked through, files read
// from the test's own home, and the editor's state read through its test hook.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';

import { openEditor } from './editorPage';
import { expect, test } from './host';
import { chooseFromMenubar, chooseInMenu } from './menuPage';
import { startHome, stopHomes } from './scriptedHome';
import { layOut, painted, type ProjectLayout } from './timelineProject';
import type {} from '../../page/src/testHook';

test.afterEach(stopHomes);

/** The tests' tracks are of the smallest height, so that five fit on the screen. */
const TRACK_H = 48;
const MAX_24 = 8388607;

const hook = <T>(page: Page, read: () => T): Promise<T> => page.evaluate(read);
const toast = (page: Page) => page.locator('#toast');

/** Clicks the head strip of the clip starting at `beat` on track `row` (Shift adds it to the selection). */
async function clickClip(page: Page, row: number, beat: number, shift = false): Promise<void> {
  const box = (await page.locator('#timeline').boundingBox())!;
  const px = await hook(page, () => globalThis.wavelorn.editor.pxPerBeat);
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.click(box.x + (beat + 1) * px, box.y + row * TRACK_H + 8);
  if (shift) await page.keyboard.up('Shift');
}

/** The samples of a 24-bit stereo WAV as the program writes it (a 44-byte header), per channel. */
function read24(file: string): [number[], number[]] {
  const data = fs.readFileSync(file).subarray(44);
  const left: number[] = [];
  const right: number[] = [];
  for (let at = 0; at + 6 <= data.length; at += 6) {
    left.push(data.readIntLE(at, 3) / MAX_24);
    right.push(data.readIntLE(at + 3, 3) / MAX_24);
  }
  return [left, right];
}

/** The Bounce track's one clip and its file, as the page knows them. */
function bounced(page: Page) {
  return hook(page, () => {
    const w = globalThis.wavelorn;
    const track = w.state.tracks.find((t) => t.name === 'Bounce');
    const clip = w.state.clips.find((c) => c.trackId === track?.id);
    const src = clip && w.editor.sources.get(clip.sourceId);
    return {
      row: track ? w.state.tracks.indexOf(track) : -1,
      clip: clip ?? null,
      serverPath: src?.serverPath ?? null,
      pending: src ? w.stretchPendingFor(src) : null,
    };
  });
}

test('the rider writes a gain line from the vocal, and one undo takes it away', async ({ page }) => {
  const home = await startHome('rider', () => []);
  await openEditor(page, home.host.url);
  // Singing that swells from quiet to loud, with gaps.
  await layOut(page, {
    songs: [{ name: 'Vocal.wav', seconds: 8, shape: 'ramp' }],
    tracks: [{}],
    clips: [{ track: 0, song: 0 }],
  });
  await painted(page);
  await clickClip(page, 0, 0);
  await chooseFromMenubar(page, 'Vocal', 'Rider (steady level)', 'Medium (±6 dB)');
  await expect(toast(page)).toHaveText(
    /^Vocal rider: \d+ gain points written \(up to ±6 dB\)\. Edit them like any gain points\.$/,
  );
  const points = await hook(page, () => globalThis.wavelorn.state.clips[0]!.gainPts ?? []);
  const count = Number(/(\d+) gain points/.exec((await toast(page).textContent())!)![1]);
  expect(points).toHaveLength(count);
  // The quiet start comes up, the loud end goes down.
  expect(points[0]!.v).toBeGreaterThan(1);
  expect(points.at(-1)!.v).toBeLessThan(1);
  await page.keyboard.press('Control+z');
  expect(await hook(page, () => globalThis.wavelorn.state.clips[0]!.gainPts)).toBeUndefined();
});

test.describe('bounce', () => {
  // Tracks 2 and 4 hold the clips; the long file on track 4 runs at 100 BPM, so it plays from a
  // stretched copy.
  const layout: ProjectLayout = {
    songs: [
      { name: 'Keys.wav', seconds: 6 },
      { name: 'Drums.wav', seconds: 40, bpm: 100 },
    ],
    tracks: [
      { height: TRACK_H },
      { pan: -0.4, height: TRACK_H },
      { height: TRACK_H },
      { volume: 0.5, height: TRACK_H },
      { height: TRACK_H },
    ],
    clips: [
      { track: 1, song: 0, startBeat: 2, offset: 0.5, length: 3 },
      { track: 3, song: 1, startBeat: 4, length: 4 },
    ],
  };

  test('replace: the clips of tracks 2 and 4 become one on track 5 "Bounce", equal to their render; one undo restores them', async ({
    page,
  }) => {
    test.setTimeout(120_000);
    const home = await startHome('bounce', () => []);
    await openEditor(page, home.host.url);
    await layOut(page, layout);
    // 4 s of a 100 BPM file from beat 4.
    const end = 4 + (4 * 100) / 60;
    // The originals rendered with the master out of the way (volume 1, no limiter), then the
    // master at −6 dB with its limiter, which a bounce leaves out.
    const reference = await page.evaluate(
      async ([a, b]) => {
        const w = globalThis.wavelorn;
        w.edit({ master: true }, () => (w.state.master.limiter = false));
        const rendered = await w.playback.renderMix(w.output.audio().sampleRate, a!, b!);
        w.edit({ master: true }, () => Object.assign(w.state.master, { volume: 0.5, limiter: true }));
        w.clearUndo();
        return [Array.from(rendered.getChannelData(0)), Array.from(rendered.getChannelData(1))];
      },
      [2, end],
    );
    await painted(page);
    const trackIds = () => hook(page, () => globalThis.wavelorn.state.tracks.map((t) => t.id));
    const tracksBefore = await trackIds();
    await clickClip(page, 1, 2);
    await clickClip(page, 3, 4, true);
    await chooseFromMenubar(page, 'Clip', 'Bounce and replace originals');
    await expect(toast(page)).toHaveText('Bounced 2 clips into one — saved in your Music folder');

    const made = await bounced(page);
    expect(made.row).toBe(4);
    expect(made.clip).toMatchObject({ startBeat: 2, offset: 0 });
    const bars = Math.round(((end - 2) / 4) * 10) / 10;
    const file = path.join(home.root, `Music/Kalvoren Stems/Bounces/Untitled - bounce ${bars} bars.wav`);
    expect(made.serverPath).toBe(file);
    expect(
      await hook(page, () => globalThis.wavelorn.state.clips.filter((c) => c.id === 'c1000' || c.id === 'c1001')),
    ).toEqual([]);

    await page.keyboard.press('Control+z');
    expect(await trackIds()).toEqual(tracksBefore);
    expect(await hook(page, () => globalThis.wavelorn.state.clips.map((c) => c.id))).toEqual(['c1000', 'c1001']);

    const [left, right] = read24(file);
    // Two beats a second at 120 BPM.
    const rate = await hook(page, () => globalThis.wavelorn.output.audio().sampleRate);
    const frames = Math.ceil(((end - 2) / 2) * rate);
    expect(left.length).toBe(frames);
    let off = 0;
    for (let i = 0; i < frames; i++) {
      off = Math.max(off, Math.abs(left[i]! - reference[0]![i]!), Math.abs(right[i]! - reference[1]![i]!));
    }
    // Within the rounding of 24-bit samples, and not silence.
    expect(off).toBeLessThanOrEqual(0.5 / MAX_24 + 1e-9);
    expect(left.reduce((m, v) => Math.max(m, Math.abs(v)), 0)).toBeGreaterThan(0.05);
  });

  test('a bounce asked for while a stretched copy is being made waits for it', async ({ page }) => {
    test.setTimeout(120_000);
    const home = await startHome('bounce', () => []);
    await openEditor(page, home.host.url);
    await layOut(page, layout);
    await painted(page);
    await clickClip(page, 3, 4);
    // The copy is made again from the moment the menu item is clicked.
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      const drums = w.editor.sources.get('Drums.wav')!;
      const again = (e: Event) => {
        if ((e.target as Element).closest('.menu-item')?.textContent !== 'Bounce selection to a new clip') return;
        removeEventListener('click', again, true);
        drums.stretches.clear();
        w.requestStretch(drums);
        Object.assign(globalThis, { pendingAtClick: w.stretchPendingFor(drums) });
      };
      addEventListener('click', again, true);
    });
    await chooseFromMenubar(page, 'Clip', 'Bounce selection to a new clip');
    await expect(toast(page)).toHaveText(/^Bounced 1 clip into one — saved in your Music folder/);
    expect(await hook(page, () => (globalThis as unknown as { pendingAtClick: boolean }).pendingAtClick)).toBe(true);
    const end = 4 + (4 * 100) / 60;
    // The mix of the original alone, from the copy the bounce waited for.
    const reference = await page.evaluate(
      async ([a, b]) => {
        const w = globalThis.wavelorn;
        w.edit({ master: true, clips: true }, () => {
          w.state.master.limiter = false;
          for (const c of w.state.clips) if (c.id !== 'c1001') c.gain = 0;
        });
        const rendered = await w.playback.renderMix(w.output.audio().sampleRate, a!, b!);
        return Array.from(rendered.getChannelData(0));
      },
      [4, end],
    );
    const [left] = read24((await bounced(page)).serverPath!);
    expect(left.length).toBeGreaterThan(44100);
    let off = 0;
    for (let i = 0; i < left.length; i++) off = Math.max(off, Math.abs(left[i]! - reference[i]!));
    expect(off).toBeLessThanOrEqual(0.5 / MAX_24 + 1e-9);
  });

  test('across a tempo change from 120 to 90 the bounce plays as it is, with no stretched copy', async ({ page }) => {
    const home = await startHome('bounce', () => []);
    await openEditor(page, home.host.url);
    await layOut(page, {
      songs: [{ name: 'Keys.wav', seconds: 6 }],
      tracks: [{ height: TRACK_H }],
      clips: [{ track: 0, song: 0, startBeat: 4 }],
    });
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.edit({ tempo: true }, () => (w.state.tempos = [{ id: 'tm1', beat: 8, bpm: 90 }]));
    });
    await painted(page);
    await clickClip(page, 0, 4);
    await chooseFromMenubar(page, 'Clip', 'Bounce selection to a new clip');
    await expect(toast(page)).toHaveText(
      'Bounced 1 clip into one — saved in your Music folder. The originals are still there: mute or delete them.',
    );
    const made = await bounced(page);
    expect(made.row).toBe(1);
    expect(made.pending).toBe(false);
    expect(await hook(page, () => globalThis.wavelorn.state.clips.map((c) => c.startBeat))).toEqual([4, 4]);
  });

  test('the lane menu bounces every clip overlapping the loop region, the originals left in place', async ({
    page,
  }) => {
    const home = await startHome('bounce', () => []);
    await openEditor(page, home.host.url);
    await layOut(page, layout);
    await page.evaluate(() => Object.assign(globalThis.wavelorn.editor.loop, { on: true, start: 0, end: 8 }));
    await painted(page);
    await clickClip(page, 1, 2);
    // Empty space of track 1, right of every clip.
    const box = (await page.locator('#timeline').boundingBox())!;
    await page.mouse.click(box.x + 600, box.y + 40, { button: 'right' });
    await chooseInMenu(page, 'Bounce the loop region to a new clip');
    await expect(toast(page)).toHaveText(
      'Bounced 2 clips into one — saved in your Music folder. The originals are still there: mute or delete them.',
    );
    const made = await bounced(page);
    expect([made.row, made.clip?.startBeat]).toEqual([4, 0]);
    expect(made.serverPath).toBe(path.join(home.root, 'Music/Kalvoren Stems/Bounces/Untitled - bounce 2 bars.wav'));
    expect(await hook(page, () => globalThis.wavelorn.state.clips.length)).toBe(3);
  });

  test('a Bounces folder that cannot be written keeps the bounce in memory, saying so; the project save writes it beside the project', async ({
    page,
  }) => {
    test.setTimeout(120_000);
    const home = await startHome(
      'bounce',
      (root) => [
        ['pick_save_path', `${root}/Sets/Set.kalvoren`],
        ['pick_open_file', `${root}/Sets/Set.kalvoren`],
      ],
      // A file where the folder should be: no folder can be made there, whoever runs the test.
      (root) => {
        fs.mkdirSync(`${root}/Music/Kalvoren Stems`, { recursive: true });
        fs.mkdirSync(`${root}/Sets`);
        fs.writeFileSync(`${root}/Music/Kalvoren Stems/Bounces`, 'not a folder');
      },
    );
    const { root } = home;
    await openEditor(page, home.host.url);
    await layOut(page, layout);
    await painted(page);
    await clickClip(page, 1, 2);
    await chooseFromMenubar(page, 'Clip', 'Bounce selection to a new clip');
    await expect(toast(page)).toHaveText(
      'Bounced 1 clip into one — it is only in memory: save the project to keep it. The originals are still there: mute or delete them.',
    );
    expect((await bounced(page)).serverPath).toBeNull();

    await page.keyboard.press('Control+s');
    await page
      .getByRole('dialog', { name: 'Save the songs with the project?' })
      .getByRole('button', { name: 'No, just the project' })
      .click();
    await expect(toast(page)).toHaveText('Saved "Set"');
    const beside = `${root}/Sets/Untitled - bounce 1.5 bars.wav`;
    expect(fs.existsSync(beside)).toBe(true);

    await page.keyboard.press('Control+o');
    await expect(toast(page)).toHaveText(/Opened "Set"/);
    const reopened = await hook(page, () => {
      const w = globalThis.wavelorn;
      const track = w.state.tracks.find((t) => t.name === 'Bounce');
      const clip = w.state.clips.find((c) => c.trackId === track?.id);
      const src = clip && w.editor.sources.get(clip.sourceId);
      return { absPath: src?.absPath ?? null, decoded: !!src?.buffer };
    });
    expect(reopened).toEqual({ absPath: beside, decoded: true });
  });
});
