// What rebuilding the panels costs: the track headers of a 50-track project, and the properties
// panel with one clip selected (rebuilt on every move of a clip drag), each timed in the page as
// script alone and up to the layout the next paint needs; and the document's nodes and event
// listeners before and after 1000 rebuilds of both, read from Chromium after a garbage
// collection, which stay where they were when rebuilds leave nothing behind. Figures go to the
// console and to $WAVELORN_BUILD_DIR/bench/panels.json.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';

const TRACKS = 50;
const CLIPS_PER_TRACK = 8;
const RUNS = 200;
const REBUILDS = 1000;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

test('rebuilding the track headers and the properties panel', async ({ page }) => {
  test.setTimeout(10 * 60_000);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-panels-bench-'));
  const host = await startHost([], homeEnv(home));
  try {
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(host.url);
    await page.waitForFunction(() => globalThis.wavelorn !== undefined);
    await page.evaluate(
      ({ tracks, perTrack }) => {
        const w = globalThis.wavelorn;
        const song = w.makeSource(new File([new Uint8Array(44)], 'Song.wav'), 'Song.wav');
        Object.assign(song, { duration: 8, analyzed: true, bpm: 120, detectedBpm: 120 });
        w.edit({ tracks: true, clips: true }, () => {
          for (let t = 0; t < tracks; t++) {
            const track = w.addTrack();
            for (let c = 0; c < perTrack; c++)
              w.state.clips.push({
                id: `c${t}-${c}`,
                trackId: track.id,
                sourceId: song.id,
                startBeat: c * 16,
                offset: 0,
                length: 8,
                gain: 1,
              });
          }
        });
        w.editor.selection = new Set(['c3-2']);
        w.afterEdit({ selection: true });
      },
      { tracks: TRACKS, perTrack: CLIPS_PER_TRACK },
    );

    const timed = (which: 'renderHeaders' | 'renderProps', runs: number) =>
      page.evaluate(
        ({ which, runs }) => {
          const w = globalThis.wavelorn;
          const region = document.getElementById(which === 'renderHeaders' ? 'headers' : 'props')!;
          const script: number[] = [];
          const laidOut: number[] = [];
          for (let i = 0; i < runs; i++) {
            const t0 = performance.now();
            w[which]();
            const t1 = performance.now();
            void region.getBoundingClientRect().height;
            void region.lastElementChild?.getBoundingClientRect();
            script.push(t1 - t0);
            laidOut.push(performance.now() - t0);
          }
          const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]!;
          return { scriptMs: median(script), withLayoutMs: median(laidOut) };
        },
        { which, runs },
      );

    const cdp = await page.context().newCDPSession(page);
    const counters = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
      return { nodes, jsEventListeners };
    };
    // Warm up, so the first figures do not carry the code's compilation.
    await timed('renderHeaders', 20);
    await timed('renderProps', 20);
    const before = await counters();
    const headers = await timed('renderHeaders', RUNS);
    const props = await timed('renderProps', RUNS);
    await page.evaluate(
      async ({ rebuilds }) => {
        const w = globalThis.wavelorn;
        for (let i = 0; i < rebuilds; i++) {
          w.renderHeaders();
          w.renderProps();
          // Let the frame loop paint the meters now and then, as it would.
          if (i % 100 === 99) await new Promise(requestAnimationFrame);
        }
      },
      { rebuilds: REBUILDS - RUNS },
    );
    const after = await counters();

    const figures = { tracks: TRACKS, clips: TRACKS * CLIPS_PER_TRACK, headers, props, before, after };
    console.log(`\n== Panels: ${TRACKS} tracks, ${TRACKS * CLIPS_PER_TRACK} clips (medians of ${RUNS} rebuilds)`);
    console.log(`   load average now ${os.loadavg()[0]!.toFixed(1)}`);
    console.log(
      `   renderHeaders: ${headers.scriptMs.toFixed(2)} ms script, ${headers.withLayoutMs.toFixed(2)} ms with layout`,
    );
    console.log(
      `   renderProps (one clip): ${props.scriptMs.toFixed(2)} ms script, ${props.withLayoutMs.toFixed(2)} ms with layout`,
    );
    console.log(
      `   after ${REBUILDS} rebuilds of both: nodes ${before.nodes} → ${after.nodes}, listeners ${before.jsEventListeners} → ${after.jsEventListeners}`,
    );
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'panels.json'), JSON.stringify(figures, null, 1));
  } finally {
    host.process.kill('SIGTERM');
    fs.rmSync(home, { recursive: true, force: true });
  }
});
