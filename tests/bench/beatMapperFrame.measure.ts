// What a frame of the beat mapper costs in the browser on a 10-minute song: the zoomed waveform
// (about 1150 px wide) drawn at its narrowest view (0.25 s) and over the whole song. Timed in the
// page from the zoom button's click to the next display frame (the frame drawn), with the click
// handling alone beside it. Figures go to the console and to $WAVELORN_BUILD_DIR/bench/beat-mapper-frame.json.
import fs from 'node:fs';
import path from 'node:path';

import { openEditor } from '../e2e/editorPage';
import { chooseFromMenubar } from '../e2e/menuPage';
import { startHost, stopHost, test } from '../e2e/host';

const MINUTES = 10;
const CLICKS = 20;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

test('a beat mapper frame on a 10-minute song: 0.25 s view and the whole song', async ({ page }) => {
  const host = await startHost();
  try {
    await page.setViewportSize({ width: 1400, height: 900 });
    await openEditor(page, host.url);
    // A 44.1 kHz click track drifting 118 → 122 BPM, made and decoded in the page.
    await page.evaluate(async (minutes) => {
      const w = globalThis.wavelorn;
      const sr = 44100;
      const seconds = minutes * 60;
      const wave = new Float32Array(seconds * sr);
      for (let t = 0.5, k = 0; t < seconds - 0.1; t += 60 / (118 + (4 * t) / seconds), k++) {
        const at = Math.round(t * sr);
        for (let i = 0; i < 0.03 * sr; i++) wave[at + i] = (k % 4 ? 0.5 : 0.9) * Math.exp(-i / (0.004 * sr));
      }
      const bytes = w.writers.encodeWav([wave, wave], sr, 16);
      const src = w.makeSource(new File([bytes], 'Long.wav', { lastModified: 1 }), 'Long.wav');
      await w.ensureDecoded(src);
      w.edit({ tracks: true, clips: true }, () => {
        w.state.tracks.push(w.makeTrack());
        w.state.clips.push({
          id: 'long',
          trackId: w.state.tracks[0]!.id,
          sourceId: src.id,
          startBeat: 0,
          offset: 0,
          length: 8,
          gain: 1,
        });
        w.editor.selection.add('long');
      });
    }, MINUTES);
    await chooseFromMenubar(page, 'Tempo', 'Beatmapper (map the beats)…');
    await page.evaluate(() => {
      const timings: Array<{ handled: number; drawn: number }> = [];
      let start = 0;
      addEventListener('click', () => (start = performance.now()), true);
      addEventListener('click', () => {
        const handled = performance.now() - start;
        requestAnimationFrame(() => timings.push({ handled, drawn: performance.now() - start }));
      });
      Object.assign(globalThis, { bmFrameTimings: timings });
    });
    const zoomWidth = (await page.locator('#bmZoom').boundingBox())!.width;
    const bar = page.locator('#bmDlg .bm-bar');
    const zoomIn = bar.getByRole('button', { name: '+', exact: true });
    const zoomOut = bar.getByRole('button', { name: '−', exact: true });
    const span = () => page.evaluate(() => globalThis.wavelorn.beatMapper()!.view.span);
    const take = () =>
      page.evaluate(() =>
        (globalThis as unknown as { bmFrameTimings: Array<{ handled: number; drawn: number }> }).bmFrameTimings.splice(
          0,
        ),
      );

    // At the narrowest view, "+" keeps 0.25 s and draws again; at the widest, "−" keeps the whole song.
    while ((await span()) > 0.25) await zoomIn.click();
    await take();
    for (let i = 0; i < CLICKS; i++) await zoomIn.click();
    const narrow = await take();
    while ((await span()) < MINUTES * 60) await zoomOut.click();
    await take();
    for (let i = 0; i < CLICKS; i++) await zoomOut.click();
    const wide = await take();

    const summary = (timings: Array<{ handled: number; drawn: number }>) => ({
      frames: timings.length,
      handledMedianMs: median(timings.map((t) => t.handled)),
      drawnMedianMs: median(timings.map((t) => t.drawn)),
      drawnMaxMs: Math.max(...timings.map((t) => t.drawn)),
    });
    const figures = {
      song: `${MINUTES} minutes, 44.1 kHz stereo`,
      zoomWidthPx: zoomWidth,
      devicePixelRatio: await page.evaluate(() => devicePixelRatio),
      view025s: summary(narrow),
      wholeSong: summary(wide),
      frameMs: 16.7,
    };
    console.log(JSON.stringify(figures, null, 2));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'beat-mapper-frame.json'), JSON.stringify(figures, null, 2));
  } finally {
    await stopHost(host);
  }
});
