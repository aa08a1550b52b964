// The running editor for browser tests of its panels: opened on the served host, with a project
// set up through the page's own test hook, and the pointer helpers those tests share.
import type { Locator, Page } from '@playwright/test';

import { expect } from './host';
import type {} from '../../page/src/testHook';

/** A track to set up: its volume in dB (−Infinity for silence) and its clips' starts in beats. */
export interface TrackSetup {
  readonly db?: number;
  readonly name?: string;
  readonly clips?: readonly number[];
  readonly height?: number;
}

export async function openEditor(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await expect(page.locator('#projName')).toHaveText('Untitled');
}

/**
 * Sets up the tracks (and a song "Song.wav" for their clips, 8 s each) as the editor's own
 * operations would leave them, then forgets the undo steps, so a test counts only its own.
 */
export async function setUpTracks(page: Page, tracks: readonly TrackSetup[]): Promise<string[]> {
  return page.evaluate((setups) => {
    const w = globalThis.wavelorn;
    const song = w.makeSource(new File([new Uint8Array(44)], 'Song.wav', { lastModified: 1 }), 'Song.wav');
    Object.assign(song, { duration: 8, analyzed: true, bpm: 120, detectedBpm: 120 });
    const ids = w.edit({ tracks: true, clips: true }, () =>
      setups.map((setup) => {
        const t = w.addTrack(setup.name);
        if (setup.db !== undefined) t.volume = setup.db === -Infinity ? 0 : 10 ** (setup.db / 20);
        if (setup.height !== undefined) t.height = setup.height;
        for (const startBeat of setup.clips ?? []) {
          const id = `c${w.state.clips.length + 1}`;
          w.state.clips.push({ id, trackId: t.id, sourceId: song.id, startBeat, offset: 0, length: 8, gain: 1 });
        }
        return t.id;
      }),
    );
    w.clearUndo();
    return ids;
  }, tracks as TrackSetup[]);
}

/** The header of track `n` (1 for the first). */
export function header(page: Page, n: number): Locator {
  return page.locator('#headers .track-header').nth(n - 1);
}

/** A place on a header that is no control: its "Out" label. */
export function headerBody(page: Page, n: number): Locator {
  return header(page, n).locator('.th-out .th-label');
}

/** The window position where `slider` shows `value`: the thumb (10 px wide) centred there. */
export async function sliderPoint(slider: Locator, value: number): Promise<{ x: number; y: number }> {
  await slider.scrollIntoViewIfNeeded();
  const box = (await slider.boundingBox())!;
  const { min, max } = await slider.evaluate((s: HTMLInputElement) => ({ min: Number(s.min), max: Number(s.max) }));
  const thumb = 10;
  return { x: box.x + thumb / 2 + ((value - min) / (max - min)) * (box.width - thumb), y: box.y + box.height / 2 };
}

/** Presses `slider` on its thumb at `from` and drags it to `to` in a few moves, then releases. */
export async function dragSlider(page: Page, slider: Locator, from: number, to: number): Promise<void> {
  const a = await sliderPoint(slider, from);
  const b = await sliderPoint(slider, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
  // The slider ends its gesture in a task after the release (and a header column rebuilds then):
  // a task queued now runs after it.
  await page.evaluate(() => new Promise((done) => setTimeout(done)));
}
