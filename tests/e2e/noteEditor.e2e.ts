// The note editor through the real host in browser mode with the fake notes tool: the notes it
// reports are moved with the pointer and the wheel, and Apply has the tool re-sing them onto a
// new track. The fake's re-sung vocal is a copy of what it was sent.
import type { Page } from '@playwright/test';
import fs from 'node:fs';

import { installed, toolStarts, type Install } from './aiInstall';
import { openEditor } from './editorPage';
import { expect, test } from './host';
import { chooseFromMenubar, songBytes } from './menuPage';
import type {} from '../../page/src/testHook';

const RUN_MS = 30_000;
const ORIGINAL_KEY = { pc: 1, mode: 'major' };

/** 10 ms frames over the 6 s song: a note at 60.3 (frames 12–40), one at 64, one at 57.6. */
function writeAnalysis(setup: Install, frameMs = 10): void {
  const notes = [
    { s: 12, e: 40, note: 60.3 },
    { s: 100, e: 200, note: 64 },
    { s: 300, e: 450, note: 57.6 },
  ];
  const pitch = new Array<number>(600).fill(0);
  for (const n of notes) pitch.fill(n.note, n.s, n.e);
  fs.writeFileSync(setup.notes, JSON.stringify({ frame_ms: frameMs, pitch, notes }));
}

/** A 6 s vocal "Song.wav" in C# major (so a result that kept it would show), one selected clip of it. */
async function vocalClip(page: Page): Promise<void> {
  await page.evaluate(
    async ({ wav, key }) => {
      const w = globalThis.wavelorn;
      const bytes = Uint8Array.from(atob(wav), (c) => c.charCodeAt(0));
      const src = w.makeSource(new File([bytes], 'Song.wav', { lastModified: 1 }), 'Song.wav');
      await w.ensureDecoded(src);
      Object.assign(src, { key });
      w.edit({ tracks: true, clips: true }, () => {
        const t = w.addTrack('Lead');
        w.state.clips.push({
          id: 'clip1',
          trackId: t.id,
          sourceId: src.id,
          startBeat: 0,
          offset: 0,
          length: 6,
          gain: 1,
        });
      });
      w.editor.selection.add('clip1');
      w.clearUndo();
    },
    { wav: songBytes(6), key: ORIGINAL_KEY },
  );
}

const editorState = (page: Page) => page.evaluate(() => globalThis.wavelorn.noteEditor());

async function openNotes(page: Page) {
  await chooseFromMenubar(page, 'Vocal', 'Edit notes by hand…');
  await expect(page.locator('#noteDlg h2')).toHaveText('Note editor — Song');
  await expect.poll(async () => (await editorState(page))?.view?.notes.length, { timeout: RUN_MS }).toBe(3);
  return (await editorState(page))!.view!;
}

async function bar(page: Page, i: number) {
  return (await editorState(page))!.view!.bars[i]!;
}

const shiftOf = async (page: Page, i: number) => (await editorState(page))!.view!.notes[i]!.shift;

/** Drags note `i` up by `semitones` (with Alt for fine moves). */
async function dragNote(page: Page, i: number, semitones: number, alt = false): Promise<void> {
  const b = await bar(page, i);
  const view = (await editorState(page))!.view!;
  const box = (await page.locator('#neCanvas').boundingBox())!;
  const semi = box.height / (view.hi - view.lo);
  const x = b.x + b.w / 2;
  await page.mouse.move(x, b.cy);
  await page.mouse.down();
  if (alt) await page.keyboard.down('Alt');
  await page.mouse.move(x, b.cy - semitones * semi, { steps: 4 });
  if (alt) await page.keyboard.up('Alt');
  await page.mouse.up();
}

async function doubleClickNote(page: Page, i: number): Promise<void> {
  const b = await bar(page, i);
  await page.mouse.dblclick(b.x + b.w / 2, b.cy);
}

test.describe('the note editor', () => {
  test.describe.configure({ mode: 'serial', timeout: 120_000 });
  const served = installed('ok');
  test.beforeEach(async ({ page }) => {
    writeAnalysis(served.setup);
    fs.rmSync(served.setup.refuseNotes, { force: true });
    await openEditor(page, served.setup.host.url);
    await vocalClip(page);
  });

  test('a note is dragged, fine-moved with Alt, double-clicked and zoomed around; Apply re-sings it onto a new track', async ({
    page,
  }) => {
    const view = await openNotes(page);
    expect(toolStarts(served.setup, 'notes.py').at(-1)!.slice(2)).toEqual(['--analyze']);
    expect([view.f0, view.f1, view.v0, view.v1, view.lo, view.hi]).toEqual([0, 600, 0, 600, 53, 68]);

    await dragNote(page, 0, 0.6);
    expect(await shiftOf(page, 0)).toBeCloseTo(0.7, 9);
    await doubleClickNote(page, 0);
    expect(await shiftOf(page, 0)).toBe(0);
    await dragNote(page, 0, 0.6, true);
    expect(await shiftOf(page, 0)).toBeCloseTo(0.6, 9);
    await doubleClickNote(page, 0);
    expect(await shiftOf(page, 0)).toBeCloseTo(0.7, 9);

    // A wheel turn up 10 px into the second note zooms in about that point: 600 frames become 480.
    const b = await bar(page, 1);
    await page.mouse.move(b.x + 10, b.cy);
    await page.mouse.wheel(0, -100);
    await expect.poll(async () => (await editorState(page))!.view!.v1 - (await editorState(page))!.view!.v0).toBe(480);
    expect((await bar(page, 1)).x).toBeCloseTo(b.x + 10 - 10 * 1.25, 0);

    await page.locator('#neApply').click();
    await expect(page.locator('#toast')).toHaveText(
      '1 note moved — the edited vocal is on a new track under the original',
      { timeout: RUN_MS },
    );
    await expect(page.locator('#noteDlg')).toBeHidden();
    expect(toolStarts(served.setup, 'notes.py').at(-1)!.slice(4)).toEqual(['--edits', '12:40:0.700']);
    const placed = await page.evaluate(() => {
      const w = globalThis.wavelorn;
      return w.state.tracks.map((t) => {
        const clip = w.state.clips.find((c) => c.trackId === t.id)!;
        const src = w.editor.sources.get(clip.sourceId)!;
        return { name: t.name, color: t.color, mute: t.mute, song: src.id, key: src.key ?? null };
      });
    });
    expect(placed.map(({ mute, song }) => ({ mute, song }))).toEqual([
      { mute: true, song: 'Song.wav' },
      { mute: false, song: 'Processed/Song - notes edited.wav' },
    ]);
    expect(placed[1]!.name).toBe('Edited notes');
    expect(placed[1]!.color).toBe('#4fe0d0');
    expect(placed[1]!.key).not.toEqual(ORIGINAL_KEY);
    expect(await page.locator('#status').textContent()).not.toMatch(/Re-singing|Loading/);
  });

  test('a failing tool keeps the dialog and the moves; Snap all and Reset; Escape closes', async ({ page }) => {
    fs.writeFileSync(served.setup.refuseNotes, '');
    await openNotes(page);
    await dragNote(page, 2, -1); // 57.6 down to 56.6 lands on 57
    expect(await shiftOf(page, 2)).toBeCloseTo(-0.6, 9);
    await page.locator('#neApply').click();
    await expect(page.locator('#noteDlg .tool-message')).toHaveText(
      "Couldn't re-sing it: The edited notes could not be sung",
      { timeout: RUN_MS },
    );
    await expect(page.locator('#neApply')).toBeEnabled();
    expect(await shiftOf(page, 2)).toBeCloseTo(-0.6, 9);
    expect(await page.evaluate(() => globalThis.wavelorn.state.tracks.map((t) => t.mute))).toEqual([false]);

    const shifts = async () => (await editorState(page))!.view!.notes.map((n) => Number(n.shift.toFixed(3)));
    await page.locator('#neSnap').click();
    expect(await shifts()).toEqual([-0.3, 0, 0.4]);
    await page.locator('#neReset').click();
    expect(await shifts()).toEqual([0, 0, 0]);
    await page.keyboard.press('Escape');
    await expect(page.locator('#noteDlg')).toBeHidden();
    expect(await editorState(page)).toBeNull();
  });

  test('Apply with no move changes nothing; an analysis with frames of 0 ms is refused', async ({ page }) => {
    await openNotes(page);
    const runs = toolStarts(served.setup, 'notes.py').length;
    await page.locator('#neApply').click();
    await expect(page.locator('#noteDlg .tool-message')).toHaveText('No notes have been moved');
    expect(toolStarts(served.setup, 'notes.py')).toHaveLength(runs);
    await page.locator('#neClose').click();
    expect(await page.evaluate(() => globalThis.wavelorn.undoDepth())).toBe(0);

    writeAnalysis(served.setup, 0);
    await chooseFromMenubar(page, 'Vocal', 'Edit notes by hand…');
    await expect(page.locator('#noteDlg .tool-message')).toHaveText(
      "Couldn't analyse the notes: the tool's answer is unreadable",
      { timeout: RUN_MS },
    );
    await expect(page.locator('#neApply')).toBeDisabled();
  });
});
