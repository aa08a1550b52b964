// What a controller costs the editor in the browser, with a Web MIDI access made in the page:
// (1) from a fader's message arriving to the master gain's new target being set on the running
// graph (AudioParam.setTargetAtTime), 500 messages one at a time (the page's clock counts in
// 0.1 ms steps, so the mean is given too); (2) a fader swept at 1,000
// messages a second for 2 s onto a track's volume while playing: the interface thread's time in
// the messages' handling and in display frames, beside the frames of 2 s without messages.
// Figures go to the console and to $WAVELORN_BUILD_DIR/bench/midi.json.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { openEditor } from '../e2e/editorPage';
import { withFakeMidi } from '../e2e/fakeMidi';
import { startHost, stopHost, test } from '../e2e/host';
import { setProject } from '../e2e/mixProject';

const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

test('MIDI: message to gain target, and a 1,000/s fader sweep', async ({ page }) => {
  const host = await startHost();
  try {
    await withFakeMidi(page, 'grant');
    // Every display frame callback's time, added up.
    await page.addInitScript(() => {
      const frameTime = { ms: 0 };
      const request = globalThis.requestAnimationFrame.bind(globalThis);
      globalThis.requestAnimationFrame = (callback) =>
        request((time) => {
          const start = performance.now();
          try {
            callback(time);
          } finally {
            frameTime.ms += performance.now() - start;
          }
        });
      Object.assign(globalThis, { frameTime });
    });
    await page.addInitScript(() => localStorage.setItem('kalvoren:midi', '{"master":"cc:0:7","vol1":"cc:0:8"}'));
    await openEditor(page, host.url);
    await setProject(page, {
      songs: [{ id: 'tone.wav', seconds: 60, bpm: null, signal: 'sine', level: 0.3 }],
      tracks: [{}, {}, {}, {}],
      clips: [{ sourceId: 'tone.wav' }],
    });
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.afterEdit(w.EVERYTHING);
      globalThis.fakeMidi.plug('a', 'Faders');
    });
    await page.keyboard.press('Space');
    await page.waitForFunction(() => globalThis.wavelorn.playback.liveNodes() !== null);

    const result = await page.evaluate(async () => {
      const master = globalThis.wavelorn.playback.liveNodes()!.master.gain;
      let setAt = 0;
      const set = AudioParam.prototype.setTargetAtTime;
      AudioParam.prototype.setTargetAtTime = function (this: AudioParam, ...args) {
        if (this === master) setAt = performance.now();
        return set.apply(this, args);
      };
      const toTarget: number[] = [];
      // The page's clock is coarse (0.1 ms): the mean over all messages says what a median of 0 hides.
      let total = 0;
      for (let i = 0; i < 500; ++i) {
        setAt = 0;
        const start = performance.now();
        globalThis.fakeMidi.send('a', [0xb0, 7, i % 128]);
        if (setAt) toTarget.push(setAt - start);
        total += setAt - start;
        if (i % 50 === 0) await new Promise((done) => setTimeout(done));
      }
      AudioParam.prototype.setTargetAtTime = set;

      const frameTime = (globalThis as unknown as { frameTime: { ms: number } }).frameTime;
      const second = async (send: boolean) => {
        let handling = 0;
        let sent = 0;
        const framesBefore = frameTime.ms;
        const start = performance.now();
        while (performance.now() - start < 2000) {
          const due = Math.floor(performance.now() - start);
          const t0 = performance.now();
          for (; send && sent < due; ++sent) globalThis.fakeMidi.send('a', [0xb0, 8, sent % 128]);
          handling += performance.now() - t0;
          await new Promise((done) => setTimeout(done, 1));
        }
        return { sent, handling, frames: frameTime.ms - framesBefore };
      };
      const quiet = await second(false);
      const sweep = await second(true);
      return { toTarget, mean: total / 500, quiet, sweep };
    });
    await page.keyboard.press('Space');

    const sorted = [...result.toTarget].sort((a, b) => a - b);
    const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
    const figures = {
      load: os.loadavg()[0],
      messageToGainTargetMs: { median: at(0.5), p95: at(0.95), mean: result.mean, n: sorted.length },
      sweep2s: {
        messages: result.sweep.sent,
        handlingMs: result.sweep.handling,
        frameMs: result.sweep.frames,
        quietFrameMs: result.quiet.frames,
      },
    };
    console.log(JSON.stringify(figures, null, 2));
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, 'midi.json'), JSON.stringify(figures, null, 2));
  } finally {
    await stopHost(host);
  }
});
