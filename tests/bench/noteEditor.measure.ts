// What the note editor itself costs on a 4-minute vocal (24,000 frames of 10 ms), the notes
// tool's own time left out: writing the song as the 32-bit float WAV the tool is sent, the first
// draw of the whole clip, and a frame of dragging a note (from the pointer move to the next
// display frame, with the move's handling alone beside it). Figures go to the console and to
// $WAVELORN_BUILD_DIR/bench/note-editor.json.
import fs from 'node:fs';
import path from 'node:path';

import { install } from '../e2e/aiInstall';
import { openEditor } from '../e2e/editorPage';
import { chooseFromMenubar } from '../e2e/menuPage';
import { stopHost, test } from '../e2e/host';

const SECONDS = 240;
const FRAMES = 24_000;
const MOVES = 30;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

/** A note of 0.4 s every 0.6 s, wandering over an octave and a half, each a little off its semitone. */
function analysis() {
  const notes: { s: number; e: number; note: number }[] = [];
  const pitch = new Array<number>(FRAMES).fill(0);
  for (let s = 10, k = 0; s + 40 < FRAMES; s += 60, k++) {
    const note = 55 + ((k * 7) % 18) + 0.3 * Math.sin(k);
    notes.push({ s, e: s + 40, note });
    for (let f = s; f < s + 40; f++) pitch[f] = note + 0.1 * Math.sin(f / 3);
  }
  return { frame_ms: 10, pitch, notes };
}

test('the note editor on a 4-minute vocal: WAV out, first draw, a drag frame', async ({ page }) => {
  const setup = await install('ok');
  try {
    fs.writeFileSync(setup.notes, JSON.stringify(analysis()));
    await page.setViewportSize({ width: 1400, height: 900 });
    await openEditor(page, setup.host.url);
    const wavOut = await page.evaluate(async (seconds) => {
      const w = globalThis.wavelorn;
      const sr = 44100;
      const wave = new Float32Array(seconds * sr).map((_, i) => 0.2 * Math.sin((2 * Math.PI * 220 * i) / sr));
      const src = w.makeSource(new File([w.writers.encodeWav([wave, wave], sr, 16)], 'Vocal.wav'), 'Vocal.wav');
      const audio = await w.ensureDecoded(src);
      w.edit({ tracks: true, clips: true, selection: true }, () => {
        const t = w.addTrack('Vocal');
        w.state.clips.push({
          id: 'v',
          trackId: t.id,
          sourceId: src.id,
          startBeat: 0,
          offset: 0,
          length: seconds,
          gain: 1,
        });
        w.editor.selection.add('v');
      });
      const channels = [0, 1].map((c) => audio.getChannelData(c));
      const runs: number[] = [];
      for (let i = 0; i < 5; i++) {
        const t0 = performance.now();
        w.writers.encodeWav(channels, audio.sampleRate, 32);
        runs.push(performance.now() - t0);
      }
      return runs;
    }, SECONDS);

    await chooseFromMenubar(page, 'Vocal', 'Edit notes by hand…');
    await page.waitForFunction(() => globalThis.wavelorn.noteEditor()?.view, null, { timeout: 120_000 });
    const draws = await page.evaluate(() => {
      const runs: number[] = [];
      for (let i = 0; i < 11; i++) {
        const t0 = performance.now();
        globalThis.wavelorn.redrawNoteEditor();
        runs.push(performance.now() - t0);
      }
      return runs;
    });

    const state = (await page.evaluate(() => globalThis.wavelorn.noteEditor()))!.view!;
    // The whole clip stays in view, so every drag frame draws all 24,000 frames.
    const bar = state.bars[0]!;
    await page.evaluate(() => {
      const timings: Array<{ handled: number; drawn: number }> = [];
      let start = 0;
      addEventListener('pointermove', () => (start = performance.now()), true);
      addEventListener('pointermove', () => {
        if (!start) return;
        const handled = performance.now() - start;
        requestAnimationFrame(() => timings.push({ handled, drawn: performance.now() - start }));
      });
      Object.assign(globalThis, { neTimings: timings });
    });
    await page.mouse.move(bar.x + bar.w / 2, bar.cy);
    await page.mouse.down();
    await page.evaluate(() => (globalThis as unknown as { neTimings: unknown[] }).neTimings.splice(0));
    for (let i = 1; i <= MOVES; i++) {
      await page.mouse.move(bar.x + bar.w / 2, bar.cy - i * 3);
      await page.evaluate(() => new Promise(requestAnimationFrame));
    }
    await page.mouse.up();
    const drags = await page.evaluate(
      () => (globalThis as unknown as { neTimings: Array<{ handled: number; drawn: number }> }).neTimings,
    );

    const figures = {
      song: `${SECONDS / 60} minutes, 44.1 kHz stereo`,
      frames: state.f1 - state.f0,
      notes: state.notes.length,
      canvas: await page.locator('#neCanvas').evaluate((c: HTMLCanvasElement) => `${c.width}×${c.height}`),
      devicePixelRatio: await page.evaluate(() => devicePixelRatio),
      wavOutMedianMs: median(wavOut),
      wholeClipDrawFirstMs: draws[0],
      wholeClipDrawMedianMs: median(draws),
      drag: {
        moves: drags.length,
        handledMedianMs: median(drags.map((t) => t.handled)),
        drawnMedianMs: median(drags.map((t) => t.drawn)),
        drawnMaxMs: Math.max(...drags.map((t) => t.drawn)),
      },
    };
    console.log(JSON.stringify(figures, null, 2));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'note-editor.json'), JSON.stringify(figures, null, 2));
  } finally {
    await stopHost(setup.host);
    fs.rmSync(setup.root, { recursive: true, force: true });
  }
});
