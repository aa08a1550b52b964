// The editor's keys, menus and buttons, driven with real key presses and the pointer in the
// running editor, its state read through the page's test hook.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inflateRawSync } from 'node:zlib';

import { openEditor } from './editorPage';
import { addClips, chooseFromMenubar, chooseInMenu, selection } from './menuPage';
import { expect, startHost, stopHost, test, type ServedHost } from './host';
import { homeEnv } from './testHome';

const hook = <T>(page: Page, read: () => T) => page.evaluate(read);

test.beforeEach(async ({ page, host }) => {
  await openEditor(page, host.url);
});

/** The first column of the shortcuts table, in its order, for every feature of the editor. */
const HELP_ORDER = [
  'Space',
  'S',
  'V / C',
  'Ctrl+C / X / V',
  'Ctrl+Shift+V',
  'Ctrl+← / Ctrl+→ (⇤ ⇥)',
  'Ctrl + wheel / Shift + wheel',
  'Ctrl+D',
  'Alt+drag or Ctrl+drag',
  'Ctrl+G / Ctrl+Shift+G',
  'Click the ruler or empty space',
  '← / →',
  '↑ / ↓ · Page Up / Page Down',
  '+ / − (or Ctrl + / −)',
  '] / [ (or Ctrl+↑ / Ctrl+↓)',
  'Right-click empty space',
  'Drag clip edges',
  'Loops',
  'Drag top corners',
  'T',
  'Beatmapper',
  'D, then Shift+D',
  'M',
  '1 – 9',
  'Tempo row',
  'Gradual tempo',
  'N',
  'R',
  '∿ on a track',
  'Overlapping clips',
  'Clip → Pitch',
  'AI → Change voice',
  'Vocal → Auto-tune',
  'Vocal → Add harmonies',
  'Vocal → Clean up',
  'Vocal → Preset',
  'Vocal → Rider',
  'Vocal → Double-track',
  'Vocal → Edit notes by hand',
  '▾ next to Rec',
  'Right-click → File → Show in folder',
  'Clip → Bounce',
  'Library headings',
  'Master',
  '🎛 MIDI',
  'Export → Master',
  'Export → Track list',
  'Export → Files: Separate tracks',
  'Alt + mouse wheel',
  'Drag track bottom edge',
  'Shift+click headers',
  ', / .',
  'Drag white line',
  'Double-click the line',
  'P',
  'FX button',
  'Double-click slider',
  'Alt while dragging',
  'F8',
  'Right-click track header',
  'Delete',
  'Shift+click',
  'Ctrl+A',
  'Ctrl+Z / Ctrl+Y',
  'Ctrl+S / Ctrl+O',
  'Drag on ruler',
  'Scrollbar',
  'Home / End',
  'Right-click clip',
];

interface Case {
  readonly name: string;
  readonly run: (page: Page) => Promise<void>;
}

const CASES: readonly Case[] = [
  {
    name: 'F8 goes from snap Bar to Off, and from Off to Beat',
    run: async (page) => {
      await page.locator('#snapSelect').selectOption('bar');
      await page.keyboard.press('F8');
      expect(await hook(page, () => globalThis.wavelorn.editor.snapMode)).toBe('off');
      await expect(page.locator('#snapSelect')).toHaveValue('off');
      await expect(page.locator('#toast')).toHaveText('Snap off');
      await page.keyboard.press('F8');
      expect(await hook(page, () => globalThis.wavelorn.editor.snapMode)).toBe('beat');
      await expect(page.locator('#toast')).toHaveText('Snap to beat');
    },
  },
  {
    name: 'L without a loop region loops four bars from the snapped playhead',
    run: async (page) => {
      await page.evaluate(() => {
        const { editor } = globalThis.wavelorn;
        editor.loop = { on: false, start: 4, end: 4 };
        editor.playhead = 5.3;
      });
      await page.keyboard.press('l');
      expect(await hook(page, () => globalThis.wavelorn.editor.loop)).toEqual({ on: true, start: 5, end: 21 });
      await expect(page.locator('#btnLoop')).toHaveClass(/\bon\b/);
    },
  },
  {
    name: 'Escape closes the help overlay and keeps the selection; the next Escape clears it',
    run: async (page) => {
      await addClips(page, [
        { row: 0, start: 0, length: 2 },
        { row: 0, start: 8, length: 2 },
      ]);
      await page.keyboard.press('Control+a');
      await page.keyboard.press('?');
      await expect(page.locator('#help')).toBeVisible();
      // The rows of the features there are, in the table's order.
      const shown = await page.locator('.help-table tr > :first-child').allTextContents();
      expect(shown.length).toBeGreaterThan(50);
      expect(HELP_ORDER.filter((keys) => shown.includes(keys))).toEqual(shown);
      await page.keyboard.press('Escape');
      await expect(page.locator('#help')).toHaveCount(0);
      expect(await selection(page)).toEqual(['clip1', 'clip2']);
      await page.keyboard.press('Escape');
      expect(await selection(page)).toEqual([]);
    },
  },
  {
    name: '"D" as Caps Lock types it marks a downbeat, and Shift+D measures the tempo',
    run: async (page) => {
      await addClips(page, [{ row: 0, start: 0, length: 20 }], 120);
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        w.editor.selection.add('clip1');
        w.editor.playhead = 2.6; // 1.3 s into the file
      });
      // With Caps Lock on the key says "D" and Shift is not held.
      await page.keyboard.press('D');
      await expect(page.locator('#toast')).toContainText('Downbeat marked');
      const marked = await hook(page, () => [...globalThis.wavelorn.editor.sources.values()][0]!);
      expect(marked.markA).toBeCloseTo(1.3, 9);
      expect(marked.firstBeat).toBeCloseTo(0.3, 9);
      // 9.31 s into the file, wherever the mark moved the clip to (two beats a second at 120 BPM).
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        w.editor.playhead = w.state.clips[0]!.startBeat + 18.62;
      });
      await page.keyboard.press('Shift+D');
      await expect(page.locator('#toast')).toHaveText('Tempo measured: 119.85 BPM (4 bars between your marks)');
    },
  },
  {
    name: 'a right-click on a clip selects it and opens its menu; Delete closes the menu and deletes it',
    run: async (page) => {
      await addClips(page, [
        { row: 0, start: 0, length: 2 },
        { row: 0, start: 8, length: 2 },
      ]);
      const box = (await page.locator('#timeline').boundingBox())!;
      const px = await hook(page, () => globalThis.wavelorn.editor.pxPerBeat);
      await page.mouse.click(box.x + 10 * px, box.y + 40, { button: 'right' });
      const menu = page.locator('.menu[data-level="0"]');
      await expect(menu.locator('.menu-label').first()).toHaveText('Split here');
      expect(await selection(page)).toEqual(['clip2']);
      await page.keyboard.press('Delete');
      await expect(menu).toBeHidden();
      expect(await hook(page, () => globalThis.wavelorn.state.clips.map((c) => c.id))).toEqual(['clip1']);
    },
  },
  {
    name: 'Space after clicking Loop only plays; the next Space stops and returns',
    run: async (page) => {
      await addClips(page, [{ row: 0, start: 0, length: 20 }]);
      await page.locator('#btnLoop').click();
      await page.keyboard.press('Space');
      await expect(page.locator('#playBtn')).toHaveText('❚❚');
      expect(await hook(page, () => globalThis.wavelorn.editor.loop.on)).toBe(true);
      await page.keyboard.press('Space');
      await expect(page.locator('#playBtn')).toHaveText('▶');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(0);
    },
  },
  {
    name: '⇤ on a track without clips jumps between the edges of all clips',
    run: async (page) => {
      // Two beats a second at 120 BPM: the clips span 4 … 8 and 12 … 14.
      await addClips(page, [
        { row: 0, start: 4, length: 2 },
        { row: 1, start: 12, length: 1 },
      ]);
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        w.edit({ tracks: true }, () => w.state.tracks.push(w.makeTrack()));
        w.editor.focusTrackId = w.state.tracks[2]!.id;
        w.editor.playhead = 20;
      });
      const visited: number[] = [];
      for (let i = 0; i < 5; i++) {
        await page.locator('#btnPrevEdit').click();
        visited.push(await hook(page, () => globalThis.wavelorn.editor.playhead));
      }
      expect(visited).toEqual([14, 12, 8, 4, 0]);
      await page.keyboard.press('Control+ArrowLeft');
      await expect(page.locator('#toast')).toHaveText('Already at the start');
      await page.keyboard.press('Control+ArrowRight');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(4);
    },
  },
  {
    name: 'the header column is 200 to 560 px wide, double-click makes it 270 again',
    run: async (page) => {
      const handle = page.locator('#headerHandle');
      const width = () =>
        page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--header-w').trim());
      const stored = () => page.evaluate(() => localStorage.getItem('kalvoren:headerW'));
      const drag = async (dx: number) => {
        const box = (await handle.boundingBox())!;
        await page.mouse.move(box.x + 3, box.y + 200);
        await page.mouse.down();
        await page.mouse.move(box.x + 3 + dx / 2, box.y + 200);
        await page.mouse.move(box.x + 3 + dx, box.y + 200);
        await page.mouse.up();
      };
      await drag(-150);
      expect(await width()).toBe('200px');
      expect(await stored()).toBe('200');
      await drag(500);
      expect(await width()).toBe('560px');
      await drag(-123);
      expect(await width()).toBe('437px');
      expect(await stored()).toBe('437');
      await handle.dblclick();
      expect(await width()).toBe('270px');
      expect(await stored()).toBeNull();
      // A stored width that is no number is not applied.
      await page.evaluate(() => localStorage.setItem('kalvoren:headerW', 'abc'));
      await page.reload();
      await expect(page.locator('#menu-edit')).toBeVisible();
      expect(await width()).toBe('270px');
    },
  },
  {
    name: '← twice while playing goes two bars back, not twice to the same bar line',
    run: async (page) => {
      await addClips(page, [{ row: 0, start: 0, length: 30 }]);
      await page.evaluate(() => (globalThis.wavelorn.editor.playhead = 9));
      await page.keyboard.press('Space');
      await expect(page.locator('#playBtn')).toHaveText('❚❚');
      await page.keyboard.press('ArrowLeft');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(8);
      // Playback has moved on past bar line 8 since; the jump that went there is passed over.
      await page.keyboard.press('ArrowLeft');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(4);
    },
  },
  {
    name: 'Shift+← while playing at 300 BPM steps back a beat or two, never to the start',
    run: async (page) => {
      await addClips(page, [{ row: 0, start: 0, length: 30 }]);
      await page.locator('#bpmInput').fill('300');
      await page.locator('#bpmInput').press('Enter');
      await page.evaluate(() => (globalThis.wavelorn.editor.playhead = 10.2));
      await page.keyboard.press('Space');
      await expect(page.locator('#playBtn')).toHaveText('❚❚');
      const before = await hook(page, () => globalThis.wavelorn.playback.currentBeat());
      await page.keyboard.press('Shift+ArrowLeft');
      const after = await hook(page, () => globalThis.wavelorn.editor.playhead);
      // 0.3 s of slack is 1.5 beats here: the beat line before that, playback having moved on
      // from where it was read by the time the key arrived.
      expect(Number.isInteger(after)).toBe(true);
      expect(after).toBeGreaterThanOrEqual(Math.ceil(before - 1.5) - 1);
      expect(after).toBeLessThan(before);
    },
  },
  {
    name: 'M marks the playhead without asking a name, and 1 and 2 go to the markers in order',
    run: async (page) => {
      await page.evaluate(() => (globalThis.wavelorn.editor.playhead = 12));
      await page.keyboard.press('m');
      await page.evaluate(() => (globalThis.wavelorn.editor.playhead = 4));
      await page.keyboard.press('M');
      await expect(page.locator('.flag-editor')).toHaveCount(0);
      expect(await hook(page, () => globalThis.wavelorn.state.markers.map((m) => [m.beat, m.name]))).toEqual([
        [12, ''],
        [4, ''],
      ]);
      await page.keyboard.press('2');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(12);
      await page.keyboard.press('1');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(4);
      // Digits count only without Shift; a marker that is not there moves nothing.
      await page.keyboard.press('Shift+Digit2');
      await page.keyboard.press('3');
      expect(await hook(page, () => globalThis.wavelorn.editor.playhead)).toBe(4);
    },
  },
  {
    name: 'P shows the pan lines: the button lights and the View item says what P does next',
    run: async (page) => {
      await page.keyboard.press('p');
      expect(await hook(page, () => globalThis.wavelorn.editor.clipPanView)).toBe(true);
      await expect(page.locator('#btnPanView')).toHaveClass(/\bon\b/);
      await chooseFromMenubar(page, 'View', 'Show gain lines');
      expect(await hook(page, () => globalThis.wavelorn.editor.clipPanView)).toBe(false);
      await expect(page.locator('#btnPanView')).not.toHaveClass(/\bon\b/);
    },
  },
  {
    name: 'the clip menu adds and deletes gain points at the pointer; on a fade handle it offers only the shapes',
    run: async (page) => {
      await addClips(page, [{ row: 0, start: 0, length: 8 }]);
      await page.evaluate(() => (globalThis.wavelorn.editor.snapMode = 'beat'));
      const box = (await page.locator('#timeline').boundingBox())!;
      const px = await hook(page, () => globalThis.wavelorn.editor.pxPerBeat);
      // The first lane's 0 dB gain line is 40 px down the lane.
      await page.mouse.click(box.x + 4 * px, box.y + 60, { button: 'right' });
      await chooseInMenu(page, 'Gain line', 'Add a gain point here');
      expect(await hook(page, () => globalThis.wavelorn.state.clips[0]!.gainPts)).toEqual([{ r: 4, v: 1 }]);
      await page.mouse.click(box.x + 4 * px, box.y + 40, { button: 'right' });
      await chooseInMenu(page, 'Gain line', 'Delete this gain point');
      expect(await hook(page, () => globalThis.wavelorn.state.clips[0]!.gainPts)).toBeUndefined();
      // The fade-in handle sits at the clip's top left corner.
      await page.mouse.click(box.x + 3, box.y + 5, { button: 'right' });
      await expect(page.locator('.menu[data-level="0"] .menu-label')).toHaveText([
        'Fast',
        // A fade without a shape is linear.
        'Linear ✓',
        'Slow',
        'Smooth (S-curve)',
        'Sharp',
      ]);
    },
  },
];

for (const { name, run } of CASES) test(name, ({ page }) => run(page));

/** A keyed command: its key, its menu item with the hint it shows, and what running it changes. */
interface Keyed {
  readonly key: string;
  readonly menu: readonly [string, string];
  readonly hint: string;
  /** The state the command changes, read through the test hook. */
  readonly read: () => unknown;
}

const KEYED: readonly Keyed[] = [
  {
    key: 'Control+a',
    menu: ['Edit', 'Select all'],
    hint: 'Ctrl+A',
    read: () => globalThis.wavelorn.editor.selection.size,
  },
  { key: 'c', menu: ['View', 'Split tool'], hint: 'C', read: () => globalThis.wavelorn.editor.tool },
  { key: 'l', menu: ['Play', 'Loop'], hint: 'L', read: () => globalThis.wavelorn.editor.loop.on },
  { key: 'n', menu: ['Play', 'Metronome'], hint: 'N', read: () => globalThis.wavelorn.editor.metronomeOn },
  { key: 's', menu: ['Edit', 'Split at playhead'], hint: 'S', read: () => globalThis.wavelorn.state.clips.length },
  { key: 'Control+d', menu: ['Edit', 'Duplicate'], hint: 'Ctrl+D', read: () => globalThis.wavelorn.state.clips.length },
  {
    key: 'Control+g',
    menu: ['Edit', 'Group selected clips'],
    hint: 'Ctrl+G',
    read: () => globalThis.wavelorn.state.clips.filter((c) => c.group !== undefined).length,
  },
  { key: '=', menu: ['View', 'Zoom in'], hint: '+', read: () => globalThis.wavelorn.editor.pxPerBeat },
  { key: 'p', menu: ['View', 'Show pan lines'], hint: 'P', read: () => globalThis.wavelorn.editor.clipPanView },
];

test('a keyed command does the same from its key and from its menu item, which shows the key', async ({ page }) => {
  await addClips(page, [
    { row: 0, start: 0, length: 2 },
    { row: 1, start: 0, length: 2 },
    { row: 2, start: 8, length: 2 },
  ]);
  await page.evaluate(() => globalThis.wavelorn.clearUndo());
  /** The first two of three clips selected, the playhead inside them, the view as it was, no undo step. */
  const reset = () =>
    page.evaluate(() => {
      const w = globalThis.wavelorn;
      while (w.canUndo()) w.undo();
      Object.assign(w.editor, { tool: 'select', pxPerBeat: 48, clipPanView: false, metronomeOn: false, playhead: 1 });
      w.editor.loop.on = false;
      w.editor.selection = new Set(['clip1', 'clip2']);
      w.afterEdit({ view: true, selection: true });
    });
  for (const { key, menu, hint, read } of KEYED) {
    await reset();
    const before = await hook(page, read);
    await page.keyboard.press(key);
    const byKey = await hook(page, read);
    expect(byKey, `${key} changes what it acts on`).not.toEqual(before);
    await reset();
    await page.locator('.menubar-entry', { hasText: new RegExp(`^${menu[0]}$`) }).click();
    const item = page.locator('.menu[data-level="0"] .menu-item').filter({ hasText: menu[1] });
    await expect(item.locator('.menu-key')).toHaveText(hint);
    await chooseInMenu(page, menu[1]);
    expect(await hook(page, read), `${menu.join(' ▸ ')} does what ${key} does`).toEqual(byKey);
  }
});

// The keys the web view would act on by itself: cancelled on the lanes and in a text field, and the
// editor's own key handling still sees them (Ctrl+S and Ctrl+O, which open pickers, are tested above).
const SUPPRESSED = [
  'Control+p',
  'Control+u',
  'Control+r',
  'Control+f',
  'Control+g',
  'Control+h',
  'Control+j',
  'Control+n',
  'Control+d',
  'Control+e',
  'Control+Equal',
  'Control+Minus',
  'Control+Shift+Equal',
  'F3',
  'F5',
  'F7',
  'F12',
  'Alt+ArrowLeft',
  'Alt+ArrowRight',
];

test('keys the web view would act on are cancelled on the lanes and in a field, and still handled', async ({
  page,
}) => {
  await addClips(page, [
    { row: 0, start: 0, length: 2 },
    { row: 1, start: 0, length: 2 },
  ]);
  await page.evaluate(() => {
    const seen: Array<[string, boolean]> = [];
    addEventListener('keydown', (e) => seen.push([e.key, e.defaultPrevented]));
    Object.assign(globalThis, { keysSeen: seen });
  });
  const seen = () =>
    page.evaluate(() => (globalThis as unknown as { keysSeen: Array<[string, boolean]> }).keysSeen.splice(0));
  for (const where of ['lanes', 'field'] as const) {
    if (where === 'lanes') await page.locator('#rulerCorner').click();
    else await page.locator('#bpmInput').focus();
    for (const key of SUPPRESSED) {
      await page.keyboard.press(key);
      expect(
        (await seen()).map(([, prevented]) => prevented),
        `${key} on the ${where}`,
      ).toContain(true);
      await page.keyboard.press('Escape');
      if (where === 'field') await page.locator('#bpmInput').focus();
    }
    await seen();
  }
  // Handled on the lanes: Ctrl+G grouped the selected clips, Ctrl+= zoomed the timeline in.
  await page.locator('#rulerCorner').click();
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.editor.selection = new Set(['clip1', 'clip2']);
    w.editor.pxPerBeat = 48;
  });
  await page.keyboard.press('Control+g');
  const groups = await hook(page, () => globalThis.wavelorn.state.clips.map((c) => c.group ?? null));
  expect(groups[0]).not.toBeNull();
  expect(groups[1]).toBe(groups[0]);
  await page.keyboard.press('Control+Equal');
  expect(await hook(page, () => globalThis.wavelorn.editor.pxPerBeat)).toBeCloseTo(48 * 1.4, 9);
  await page.keyboard.press('Alt+ArrowLeft');
  await expect(page.locator('#toast')).toHaveText('No markers yet (M adds one)');
});

test('Vocal ▸ Preset sets the preset of the selected clip’s track and checks it', async ({ page }) => {
  await addClips(page, [
    { row: 0, start: 0, length: 2 },
    { row: 1, start: 0, length: 2 },
  ]);
  await page.locator('#menu-vocal').click();
  await expect(page.locator('.menu[data-level="0"] .menu-label')).toHaveText(['Select a clip on the timeline first']);
  await page.keyboard.press('Escape');
  await page.evaluate(() => globalThis.wavelorn.editor.selection.add('clip2'));
  await chooseFromMenubar(page, 'Vocal', 'Preset', 'R&B');
  expect(await hook(page, () => globalThis.wavelorn.state.tracks.map((t) => t.fx.vocal.preset))).toEqual([
    'off',
    'rnb',
  ]);
  await page.locator('#menu-vocal').click();
  await chooseInMenu(page, 'Preset');
  await expect(page.locator('.menu[data-level="1"] .menu-item.checked')).toHaveText(/R&B ✓/);
});

test('a question answers only keys pressed while it is open: a late release of the Escape that closed the last one does nothing', async ({
  page,
}) => {
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.edit({ tracks: true }, () => w.state.tracks.push(w.makeTrack()));
  });
  const question = page.locator('#saveDlg');
  await page.locator('#btnNew').click();
  await expect(question).toBeVisible();
  await page.keyboard.down('Escape');
  await expect(question).toHaveCount(0);
  await page.locator('#btnNew').click();
  await expect(question).toBeVisible();
  await page.keyboard.up('Escape');
  // A Space pressed before it opened and let go in it does not press its focused Save either.
  await page.keyboard.up('Space');
  await expect(question).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(question).toHaveCount(0);
  expect(await hook(page, () => globalThis.wavelorn.state.tracks.length)).toBe(1);
});

test('the Edit menu shows Paste attributes only after a copy, with the copied clip’s settings', async ({ page }) => {
  await addClips(page, [
    { row: 0, start: 0, length: 2 },
    { row: 0, start: 8, length: 2 },
  ]);
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    w.state.clips[0]!.gain = 0.5;
    w.editor.selection.add('clip1');
  });
  await page.locator('#menu-edit').click();
  await expect(page.locator('.menu-item', { hasText: 'Paste attributes (copy a clip first)' })).toHaveClass(/disabled/);
  // Pressing the open entry again closes its menu.
  await page.locator('#menu-edit').click();
  await expect(page.locator('.menu[data-level="0"]')).toBeHidden();
  await page.keyboard.press('Control+c');
  await page.evaluate(() => {
    const { editor } = globalThis.wavelorn;
    editor.selection.clear();
    editor.selection.add('clip2');
  });
  await chooseFromMenubar(page, 'Edit', 'Paste attributes', 'Clip volume (gain and gain points)');
  expect(await hook(page, () => globalThis.wavelorn.state.clips[1]!.gain)).toBe(0.5);
});

test.describe('saving from the keys', () => {
  let root = '';
  let saved: ServedHost | null = null;

  test.afterEach(async () => {
    if (saved) await stopHost(saved);
    saved = null;
    fs.rmSync(root, { recursive: true, force: true });
  });

  /** A host whose save picker answers `name` in a home of the test's own. */
  async function hostSavingAs(name: string): Promise<ServedHost> {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-keys-e2e-'));
    const script = path.join(root, 'dialogs.json');
    fs.writeFileSync(script, JSON.stringify([{ dialog: 'pick_save_path', answer: path.join(root, name) }]));
    saved = await startHost(['--test-dialogs', script], homeEnv(root));
    return saved;
  }

  function savedProject(name: string): { project: { bpm: number } } {
    const bytes = fs.readFileSync(path.join(root, name));
    return JSON.parse(inflateRawSync(bytes.subarray(12)).toString('utf8'));
  }

  const pickersShown = () => {
    const file = path.join(root, 'dialogs.json.shown');
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').trim().split('\n').length : 0;
  };

  test('typed into the tempo field, S is the field’s and Ctrl+S saves the typed tempo', async ({ page }) => {
    const host = await hostSavingAs('Tempo.kalvoren');
    await openEditor(page, host.url);
    await addClips(page, [{ row: 0, start: 0, length: 2 }]);
    await page.evaluate(() => (globalThis.wavelorn.editor.playhead = 2));
    await page.locator('#bpmInput').fill('128');
    await page.locator('#bpmInput').press('s');
    expect(await hook(page, () => globalThis.wavelorn.state.clips.length)).toBe(1);
    // Without clips the save asks nothing about songs.
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.edit({ clips: true }, () => w.state.clips.splice(0));
    });
    await page.locator('#bpmInput').press('Control+s');
    await expect(page.locator('#toast')).toHaveText('Saved "Tempo"');
    expect(savedProject('Tempo.kalvoren').project.bpm).toBe(128);
  });

  test('a held Ctrl+S saves once', async ({ page }) => {
    const host = await hostSavingAs('Held.kalvoren');
    await openEditor(page, host.url);
    await page.keyboard.down('Control');
    for (let i = 0; i < 4; i++) await page.keyboard.down('s');
    await page.keyboard.up('s');
    await page.keyboard.up('Control');
    await expect(page.locator('#toast')).toHaveText('Saved "Held"');
    expect(pickersShown()).toBe(1);
  });
});
