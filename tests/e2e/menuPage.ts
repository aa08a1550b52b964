// Menus and clips for the tests of the keys and menus: a song and clips set up through the running
// editor's test hook, and the pointer clicking through the menu bar and open menus by their labels.
import type { Page } from '@playwright/test';

import { floatWavBytes } from '../../page/src/audio/testing/floatWav';
import type {} from '../../page/src/testHook';

/** A quiet song of `seconds` at a low rate, as base64 WAV bytes for the page. */
export function songBytes(seconds: number): string {
  const sr = 8000;
  const frames = Math.round(seconds * sr);
  const wave = new Float32Array(frames).map((_, i) => 0.1 * Math.sin((2 * Math.PI * 220 * i) / sr));
  return Buffer.from(floatWavBytes({ sr, channels: [wave, wave] })).toString('base64');
}

export interface ClipSpec {
  /** Track row; tracks are made as needed. */
  readonly row: number;
  readonly start: number;
  /** Seconds of the file. */
  readonly length: number;
  readonly group?: string;
}

/**
 * A decoded song "Song.wav" (with `bpm` as its tempo when given) and clips of it, as one edit;
 * the clip ids in order.
 */
export async function addClips(page: Page, clips: readonly ClipSpec[], bpm: number | null = null): Promise<string[]> {
  return page.evaluate(
    async ({ wav, clips, bpm }) => {
      const w = globalThis.wavelorn;
      const bytes = Uint8Array.from(atob(wav), (c) => c.charCodeAt(0));
      const src = w.makeSource(new File([bytes], 'Song.wav', { lastModified: 1 }), 'Song.wav');
      await w.ensureDecoded(src);
      src.bpm = bpm;
      src.beatmatch = false;
      const ids: string[] = [];
      w.edit({ tracks: true, clips: true }, () => {
        for (const [i, spec] of clips.entries()) {
          while (w.state.tracks.length <= spec.row) w.state.tracks.push(w.makeTrack());
          const id = `clip${i + 1}`;
          ids.push(id);
          w.state.clips.push({
            id,
            trackId: w.state.tracks[spec.row]!.id,
            sourceId: src.id,
            startBeat: spec.start,
            offset: 0,
            length: spec.length,
            gain: 1,
            ...(spec.group ? { group: spec.group } : {}),
          });
        }
      });
      return ids;
    },
    { wav: songBytes(40), clips, bpm },
  );
}

export async function selection(page: Page): Promise<string[]> {
  return page.evaluate(() => [...globalThis.wavelorn.editor.selection].sort());
}

/** Opens a menu of the bar with the pointer and clicks an item (through submenus: "Pitch", "+2 …"). */
export async function chooseFromMenubar(page: Page, menu: string, ...path: string[]): Promise<void> {
  // The menu opens on the press.
  await page.locator('.menubar-entry', { hasText: new RegExp(`^${menu}$`) }).click();
  await chooseInMenu(page, ...path);
}

/** Clicks through the open menu's items by their labels. */
export async function chooseInMenu(page: Page, ...path: string[]): Promise<void> {
  for (const [level, label] of path.entries()) {
    const item = page
      .locator(`.menu[data-level="${level}"]:visible .menu-item`)
      .filter({ has: page.locator('.menu-label', { hasText: new RegExp(`^${escape(label)}( ✓)?$`) }) });
    await item.hover();
    await item.click();
  }
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
