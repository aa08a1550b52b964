// The beat mapper in the running editor: opened from the Tempo menu on click tracks made here,
// driven with the pointer and keys, its state read through the page's test hook.
import type { Page } from '@playwright/test';
import fs from 'node:fs';

import { openEditor } from './editorPage';
import { chooseFromMenubar } from './menuPage';
import { expect, test } from './host';
import { startHome, stopHomes } from './scriptedHome';
import { floatWavBytes } from '../../page/src/audio/testing/floatWav';
import type {} from '../../page/src/testHook';

const SR = 16000;

/**
 * A mono click track of `seconds`: a short burst on every beat, louder on each bar's first,
 * from `first` seconds; `bpmAt(t)` is the tempo at second t (a drifting drummer when it changes).
 */
function clickTrack(seconds: number, first: number, bpmAt: (t: number) => number): { wav: string; beats: number[] } {
  const wave = new Float32Array(Math.round(seconds * SR));
  const beats: number[] = [];
  for (let t = first; t < seconds - 0.05; t += 60 / bpmAt(t)) beats.push(t);
  beats.forEach((t, k) => {
    const at = Math.round(t * SR);
    const level = k % 4 === 0 ? 0.9 : 0.5;
    for (let i = 0; i < 0.03 * SR && at + i < wave.length; i++) {
      wave[at + i] = level * Math.exp(-i / (0.004 * SR)) * Math.sin((2 * Math.PI * 1000 * i) / SR);
    }
  });
  return { wav: Buffer.from(floatWavBytes({ sr: SR, channels: [wave] })).toString('base64'), beats };
}

interface SongSetup {
  readonly name: string;
  readonly wav: string;
  readonly bpm?: number;
  readonly firstBeat?: number;
  readonly stemOf?: string;
  /** Clips of the song: start beat and second of the file where each begins. */
  readonly clips: ReadonlyArray<readonly [start: number, offset: number]>;
}

/** Songs and their clips, one track each, as one edit; the first clip is selected. */
async function addSongs(page: Page, songs: readonly SongSetup[], decode = true): Promise<void> {
  await page.evaluate(
    async ({ songs, decode }) => {
      const w = globalThis.wavelorn;
      const sources: Array<ReturnType<typeof w.makeSource>> = [];
      for (const s of songs) {
        const bytes = Uint8Array.from(atob(s.wav), (c) => c.charCodeAt(0));
        const src = w.makeSource(new File([bytes], s.name, { lastModified: 1 }), s.name);
        if (decode) await w.ensureDecoded(src);
        Object.assign(src, { bpm: s.bpm ?? null, beatMap: null, beatmatch: true });
        if (s.firstBeat !== undefined) src.firstBeat = s.firstBeat;
        if (s.stemOf) src.stemOf = s.stemOf;
        sources.push(src);
      }
      w.edit({ tracks: true, clips: true, selection: true }, () => {
        songs.forEach((s, row) => {
          w.state.tracks.push(w.makeTrack());
          s.clips.forEach(([startBeat, offset], i) => {
            const id = `c${row}_${i}`;
            w.state.clips.push({
              id,
              trackId: w.state.tracks[row]!.id,
              sourceId: sources[row]!.id,
              startBeat,
              offset,
              length: 4,
              gain: 1,
            });
          });
        });
        w.editor.selection.clear();
        w.editor.selection.add('c0_0');
      });
    },
    { songs, decode },
  );
}

const mapper = (page: Page) => page.evaluate(() => globalThis.wavelorn.beatMapper());
const toast = (page: Page) => page.locator('#toast');

async function openMapper(page: Page): Promise<void> {
  await chooseFromMenubar(page, 'Tempo', 'Beatmapper (map the beats)…');
}

/** The x of file second `t` on the zoomed waveform, in page pixels. */
async function xOfTime(page: Page, t: number): Promise<{ x: number; y: number }> {
  const box = (await page.locator('#bmZoom').boundingBox())!;
  const { view } = (await mapper(page))!;
  return { x: box.x + ((t - view.start) / view.span) * box.width, y: box.y + box.height / 2 };
}

test.beforeEach(async ({ page, host }) => {
  await openEditor(page, host.url);
});

test('a song that cannot be decoded opens nothing: "Could not read {name}"', async ({ page }) => {
  await page.locator('#menu-tempo').click();
  await expect(page.locator('.menu[data-level="0"] .menu-label').last()).toHaveText('Select a clip for the Beatmapper');
  await page.keyboard.press('Escape');
  await addSongs(page, [{ name: 'Broken.wav', wav: btoa('not a sound'), clips: [[0, 0]] }], false);
  await openMapper(page);
  await expect(toast(page)).toHaveText('Could not read Broken.wav');
  await expect(page.locator('#bmDlg')).toHaveCount(0);
});

test('step 2 on a 120 BPM song: Next gives bar 9 at 16.5 s, a real drag sets the tempo, Escape applies nothing', async ({
  page,
}) => {
  const { wav } = clickTrack(60, 0.5, () => 120);
  await addSongs(page, [{ name: 'Steady <b>song</b>.wav', wav, bpm: 120, firstBeat: 0.5, clips: [[0, 0]] }]);
  const before = await page.evaluate(() => globalThis.wavelorn.snapshotText());
  await openMapper(page);
  // The name is text, never markup.
  await expect(page.locator('#bmDlgTitle')).toHaveText('Beatmapper — Steady <b>song</b>');
  await expect(page.locator('#bmInfo')).toHaveText('Downbeat at 0:00.500 · tempo guess 120 BPM');

  await page.locator('#bmNext').click();
  const second = (await mapper(page))!.anchors[1]!;
  expect(second.beat).toBe(32);
  expect(second.t).toBeCloseTo(16.5, 9);

  // → shows a bar later, with the focus on a button: it moves the view and presses nothing.
  await page.locator('#bmPlay').focus();
  for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Space');
  expect((await mapper(page))!.playing).toBe(true);
  await page.keyboard.press('Space');
  expect((await mapper(page))!.playing).toBe(false);
  const view = (await mapper(page))!.view;
  expect(view.start).toBeLessThan(16.5);
  expect(view.start + view.span).toBeGreaterThan(16.7);

  const from = await xOfTime(page, 16.5);
  const to = await xOfTime(page, 16.7);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
  const { anchors } = (await mapper(page))!;
  expect(anchors[1]!.t).toBeCloseTo(16.7, 2);
  const bpm = (60 * 32) / (anchors[1]!.t - anchors[0]!.t);
  await expect(page.locator('#bmInfo')).toHaveText(`Steady tempo: ${Number(bpm.toFixed(2))} BPM`);
  expect(bpm).toBeCloseTo(118.52, 0);

  await page.keyboard.press('Escape');
  await expect(page.locator('#bmDlg')).toHaveCount(0);
  expect(await page.evaluate(() => globalThis.wavelorn.snapshotText())).toBe(before);
});

test('following a steady song finds no drift', async ({ page }) => {
  const { wav } = clickTrack(40, 0.5, () => 120);
  await addSongs(page, [{ name: 'Steady.wav', wav, bpm: 120, firstBeat: 0.5, clips: [[0, 0]] }]);
  await openMapper(page);
  await page.locator('#bmNext').click();
  await page.locator('#bmNext').click();
  await page.locator('#bmFollow').click();
  await expect(toast(page)).toHaveText('The tempo is steady — no drift found');
  expect((await mapper(page))!.anchors).toHaveLength(2);
});

test('a drifting song is followed bar by bar; Apply on the drums maps every stem in one undo step', async ({
  page,
}) => {
  // 118 BPM rising to 122 over the song.
  const { wav, beats } = clickTrack(50, 0.5, (t) => 118 + (4 * t) / 50);
  const stems = '/nowhere/Drifting (4 stems)';
  await addSongs(page, [
    { name: 'drums.wav', wav, bpm: 118, firstBeat: 0.5, stemOf: stems, clips: [[5, 0]] },
    { name: 'bass.wav', wav, bpm: 118, firstBeat: 0.5, stemOf: stems, clips: [[9.5, 2]] },
  ]);
  const before = await page.evaluate(() => globalThis.wavelorn.snapshotText());
  await openMapper(page);
  await page.locator('#bmNext').click();
  await page.locator('#bmNext').click();
  await page.locator('#bmFollow').click();
  await expect(toast(page)).toContainText('Mapped ');
  const { anchors } = (await mapper(page))!;
  expect(anchors.length).toBeGreaterThan(2);
  for (const a of anchors.filter((a) => a.beat % 4 === 0 && a.beat >= 0)) {
    expect(Math.abs(a.t - beats[a.beat]!)).toBeLessThan(0.01);
  }

  await page.locator('#bmNext').click();
  await expect(page.locator('#bmSetTempo')).toBeChecked();
  await page.locator('#bmNext').click();
  await expect(page.locator('#bmDlg')).toHaveCount(0);
  await expect(toast(page)).toHaveText(`Beat map applied — ${anchors.length - 1} bars follow the song's drift`);

  const after = await page.evaluate(() => {
    const w = globalThis.wavelorn;
    const stem = (id: string) => w.editor.sources.get(id)!;
    return {
      maps: ['drums.wav', 'bass.wav'].map((id) => JSON.stringify(stem(id).beatMap)),
      starts: w.state.clips.map((c) => c.startBeat),
      bpm: w.state.bpm,
    };
  });
  expect(after.maps[1]).toBe(after.maps[0]);
  expect(Math.abs(after.starts[0]! - 5)).toBeLessThanOrEqual(2);
  expect(Math.abs(after.starts[1]! - 9.5)).toBeLessThanOrEqual(2);
  const first = anchors[0]!;
  const next = anchors[1]!;
  // The project takes the song's tempo just after its first anchor.
  expect(after.bpm).toBeCloseTo((60 * (next.beat - first.beat)) / (next.t - first.t), 1);

  await page.keyboard.press('Control+Z');
  expect(await page.evaluate(() => globalThis.wavelorn.snapshotText())).toBe(before);
});

test('the preview, rendered offline, clicks on the mapped beats: 1760 Hz on bars, 1175 Hz between, none past 45 s', async ({
  page,
}) => {
  const silence = Buffer.from(floatWavBytes({ sr: SR, channels: [new Float32Array(60 * SR)] })).toString('base64');
  await addSongs(page, [{ name: 'Quiet.wav', wav: silence, clips: [[0, 0]] }]);
  const clicks = await page.evaluate(async () => {
    const w = globalThis.wavelorn;
    const song = w.editor.sources.get('Quiet.wav')!;
    const rate = 16000;
    const ctx = new OfflineAudioContext(1, 50 * rate, rate);
    // A drifting map: 120 BPM for 4 bars, then 4 bars in 7.8 s (and on at that tempo).
    const beatAt = (t: number) => (t < 8.5 ? (t - 0.5) * 2 : 16 + ((t - 8.5) * 16) / 7.8);
    const timeAt = (k: number) => (k < 16 ? 0.5 + k / 2 : 8.5 + ((k - 16) * 7.8) / 16);
    w.startBmPreview(ctx, ctx.destination, song.buffer!, { beatAt, timeAt, beatsPerBar: 4 }, 3.2, 0);
    const out = (await ctx.startRendering()).getChannelData(0);
    const found: Array<{ t: number; hz: number }> = [];
    for (let i = 0; i < out.length; i++) {
      if (Math.abs(out[i]!) < 1e-4) continue;
      // Frequency from the zero crossings of the click's first 40 ms.
      let crossings = 0;
      const end = Math.min(out.length, i + Math.round(0.04 * rate));
      for (let j = i + 1; j < end; j++) if (out[j - 1]! < 0 !== out[j]! < 0) crossings++;
      found.push({ t: i / rate, hz: crossings / 2 / 0.04 });
      i += Math.round(0.07 * rate);
    }
    return found;
  });
  const expected: Array<{ t: number; bar: boolean }> = [];
  for (let k = 6; ; k++) {
    const t = k < 16 ? 0.5 + k / 2 : 8.5 + ((k - 16) * 7.8) / 16;
    if (t > 3.2 + 45) break;
    expected.push({ t: t - 3.2, bar: k % 4 === 0 });
  }
  expect(clicks).toHaveLength(expected.length);
  clicks.forEach((c, i) => {
    expect(Math.abs(c.t - expected[i]!.t)).toBeLessThan(0.001);
    expect(Math.abs(c.hz - (expected[i]!.bar ? 1760 : 1175))).toBeLessThan(60);
  });
});

test('the properties panel’s 🎯 Beatmapper… opens it on the selected clip’s song; ✕ closes it', async ({ page }) => {
  const { wav } = clickTrack(12, 0.5, () => 120);
  await addSongs(page, [{ name: 'Panel.wav', wav, bpm: 120, firstBeat: 0.5, clips: [[0, 0]] }]);
  await page.getByRole('button', { name: '🎯 Beatmapper…' }).click();
  await expect(page.locator('#bmDlgTitle')).toHaveText('Beatmapper — Panel');
  expect((await mapper(page))!.src).toBe('Panel.wav');
  await page.locator('#bmClose').click();
  await expect(page.locator('#bmDlg')).toHaveCount(0);
  expect(await mapper(page)).toBeNull();
});

test('opening another project with Ctrl+O closes the mapper unapplied', async ({ page }) => {
  const home = await startHome(
    'beat-mapper',
    (root) => [['pick_open_file', `${root}/Other.kalvoren`]],
    (root) => fs.writeFileSync(`${root}/Other.kalvoren`, '{"app": "Kalvoren", "project": {"bpm": 100}}'),
  );
  try {
    await openEditor(page, home.host.url);
    const { wav } = clickTrack(20, 0.5, () => 120);
    await addSongs(page, [{ name: 'Song.wav', wav, bpm: 120, firstBeat: 0.5, clips: [[0, 0]] }]);
    await openMapper(page);
    await page.locator('#bmNext').click();
    // Ctrl+O works in dialogs: the unsaved song asks first, then the other project opens.
    await page.keyboard.press('Control+o');
    await page.locator('#saveDlg').getByRole('button', { name: "Don't Save" }).click();
    await expect(toast(page)).toHaveText('Opened "Other"');
    await expect(page.locator('#bmDlg')).toHaveCount(0);
    expect(await mapper(page)).toBeNull();
    expect(await page.evaluate(() => globalThis.wavelorn.state.bpm)).toBe(100);
  } finally {
    await stopHomes();
  }
});
