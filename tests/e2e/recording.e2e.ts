// Voice-over recording in the running editor, with Chromium's fake microphone playing a WAV whose
// samples count their own position (a ramp of 16-bit steps): a take whose samples count up one by
// one lost and repeated nothing. Each group of tests has its browser (the microphone's file is a
// start flag) and a host of its own with its own home, so takes land in a folder of the test's.
import { chromium, type Browser, type Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { homeEnv } from './testHome';
import { expect, startHost, stopHost, test, type ServedHost } from './host';
import config from '../../playwright.config';

/** The rate the page's audio output runs at here, so the input needs no resampling. */
const MIC_RATE = 44100;
/** The ramp counts 0 … PERIOD − 1 and starts again: about 1.4 s, longer than any lost stretch could hide. */
const PERIOD = 65536;

function micWav(file: string, seconds: number, silent: boolean): void {
  const frames = seconds * MIC_RATE;
  const bytes = Buffer.alloc(44 + 2 * frames);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + 2 * frames, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(MIC_RATE, 24);
  bytes.writeUInt32LE(2 * MIC_RATE, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(2 * frames, 40);
  for (let n = 0; n < frames; n++) bytes.writeInt16LE(silent ? 0 : (n % PERIOD) - 32768, 44 + 2 * n);
  fs.writeFileSync(file, bytes);
}

/**
 * For the tests of one describe block: a browser whose microphone plays the ramp (or silence), a
 * host with a home of its own, and a fresh page for each test.
 */
function useMicrophone(silent: boolean): { home: string; page: () => Page } {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-rec-'));
  const file = path.join(home, 'mic.wav');
  micWav(file, 30, silent);
  const base = config.use!.launchOptions!;
  let browser: Browser;
  let host: ServedHost;
  let page: Page;
  test.beforeAll(async () => {
    host = await startHost([], homeEnv(home));
    browser = await chromium.launch({
      ...base,
      args: [
        ...(base.args ?? []),
        '--use-fake-device-for-media-stream',
        '--use-fake-ui-for-media-stream',
        `--use-file-for-fake-audio-capture=${file}`,
      ],
    });
  });
  test.beforeEach(async () => {
    // Tall enough for the music track, the comp and two takes.
    page = await browser.newPage({ viewport: { width: 1280, height: 1100 } });
    await page.goto(host.url);
    await page.waitForFunction(() => globalThis.wavelorn !== undefined);
  });
  test.afterEach(async () => page.close());
  test.afterAll(async () => {
    await browser.close();
    await stopHost(host);
    fs.rmSync(home, { recursive: true, force: true });
  });
  return { home, page: () => page };
}

/** A music track with an 8 s song clip at beat 0 (120 BPM), focused, and no undo steps. */
async function musicProject(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = globalThis.wavelorn;
    const song = w.makeSource(new File([new Uint8Array(44)], 'Song.wav', { lastModified: 1 }), 'Song.wav');
    Object.assign(song, { duration: 40, analyzed: true, bpm: 120, detectedBpm: 120 });
    w.edit({ tracks: true, clips: true }, () => {
      const t = w.addTrack('Music');
      w.state.clips.push({ id: 'c1', trackId: t.id, sourceId: song.id, startBeat: 0, offset: 0, length: 40, gain: 1 });
      w.editor.focusTrackId = t.id;
    });
    w.clearUndo();
  });
}

/** Waits until the take has this many seconds of input after playback's start. */
async function recordFor(page: Page, seconds: number): Promise<void> {
  await page.waitForFunction(
    (s) => {
      const r = globalThis.wavelorn.recording.rec();
      return r !== null && r.t0 !== null && r.startAt !== null && r.frames / r.sampleRate - (r.t0 - r.startAt) >= s;
    },
    seconds,
    { timeout: 20_000 },
  );
}

const lastToast = (page: Page) => page.locator('#toast');

const toPosition = (v: number) => Math.round(v * 32768) + 32768;

/**
 * A tap of the test's own on the running take's input: for every render block, the audio-clock
 * time it arrived and its first sample, logged as `tapLog`.
 */
async function addTap(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const w = globalThis.wavelorn;
    const ctx = w.output.audio();
    const g = globalThis as unknown as { tapLog: Array<[number, number]>; tapLoaded?: boolean };
    if (!g.tapLoaded) {
      const code = `registerProcessor('test-tap', class extends AudioWorkletProcessor {
        process(inputs) { const ch = inputs[0][0]; if (ch) this.port.postMessage([currentTime, ch[0]]); return true; }
      });`;
      await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      g.tapLoaded = true;
    }
    const tap = new AudioWorkletNode(ctx, 'test-tap');
    const log: Array<[number, number]> = (g.tapLog = []);
    tap.port.onmessage = (event: MessageEvent<[number, number]>) => log.push(event.data);
    const silent = ctx.createGain();
    silent.gain.value = 0;
    tap.connect(silent).connect(ctx.destination);
    w.recording.input()!.connect(tap);
  });
}

/** The last take's clip on a track, its first channel as ramp positions, and its source. */
async function takeOf(page: Page, trackName: string) {
  return page.evaluate(async (name) => {
    const w = globalThis.wavelorn;
    const track = w.state.tracks.find((t) => t.name === name)!;
    const clip = w.state.clips.filter((c) => c.trackId === track.id).at(-1)!;
    const src = w.editor.sources.get(clip.sourceId)!;
    // Decoded from the 24-bit WAV the take was saved as.
    const audio = await w.ensureDecoded(src);
    const positions = Array.from(audio.getChannelData(0), (v) => Math.round(v * 32768) + 32768); // as toPosition
    return { track, clip, positions, serverPath: src.serverPath ?? null, sampleRate: audio.sampleRate };
  }, trackName);
}

/**
 * Where the ramp skips or repeats: indexes whose sample does not follow the one before. The 24-bit
 * file scales by 2^23 − 1, so a position may read one off; a lost or repeated block (128 frames
 * and more) is far beyond that.
 */
function breaks(positions: readonly number[]): number[] {
  const out: number[] = [];
  for (let i = 1; i < positions.length; i++) {
    const step = ((((positions[i]! - positions[i - 1]! - 1) % PERIOD) + PERIOD + PERIOD / 2) % PERIOD) - PERIOD / 2;
    if (Math.abs(step) > 2) out.push(i);
  }
  return out;
}

test.describe('a microphone that plays a counting ramp', () => {
  // Chromium's fake microphone feeds its file in real time, 10 ms at a time; on a starved machine
  // it repeats or skips such a chunk before the audio graph sees it (breaks 441 frames apart),
  // which a take then shows. A fault of the capture itself would fail every try.
  test.describe.configure({ retries: 2 });
  const mic = useMicrophone(false);

  test.beforeEach(async () => musicProject(mic.page()));

  test('R records a take onto a new Voice-over track, every sample in order, saved as a 24-bit WAV', async () => {
    const page = mic.page();
    await page.keyboard.press('r');
    await expect(page.locator('#btnRec')).toHaveClass(/recording/);
    await expect(lastToast(page)).toHaveText('Recording… press R, Space or Stop to finish');
    expect(await page.evaluate(() => globalThis.wavelorn.recording.onAudioThread())).toBe(true);
    await recordFor(page, 1.5);
    await page.keyboard.press('r');
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());

    const take = await takeOf(page, 'Voice-over');
    expect(take.track).toMatchObject({ voice: true, color: '#ff5f8a' });
    expect(take.clip).toMatchObject({ startBeat: 0, offset: 0, gain: 1 });
    expect(take.positions.length).toBeGreaterThan(1.4 * take.sampleRate);
    expect(breaks(take.positions)).toEqual([]);
    await expect(lastToast(page)).toHaveText(/^Recorded 0:0\d — saved in your Music folder$/);

    const wav = fs.readFileSync(take.serverPath!);
    expect(take.serverPath).toContain(path.join(mic.home, 'Music/Kalvoren Stems/Recordings/Untitled - voice-over '));
    expect([wav.toString('latin1', 8, 12), wav.readUInt16LE(22), wav.readUInt16LE(34)]).toEqual(['WAVE', 2, 24]);
    // One undo takes back the track and its take together.
    await page.keyboard.press('Control+z');
    expect(await page.evaluate(() => globalThis.wavelorn.state.tracks.map((t) => t.name))).toEqual(['Music']);
  });

  test('a 1-bar count-in is left out of the take, which starts at the playhead', async () => {
    const page = mic.page();
    await page.evaluate(() => {
      localStorage.setItem('kalvoren:recopts', JSON.stringify({ countIn: 1 }));
      globalThis.wavelorn.editor.playhead = 4;
    });
    await page.locator('#btnRec').click();
    await recordFor(page, 3);
    const rec = (await page.evaluate(() => globalThis.wavelorn.recording.rec()))!;
    // Four clicks at 120 BPM: playback is heard 2 s (and the start's 50 ms) after the capture began.
    expect(rec.t0! - rec.startAt!).toBeGreaterThan(2);
    await page.locator('#stopBtn').click();
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
    const take = await takeOf(page, 'Voice-over');
    expect(take.clip.startBeat).toBeCloseTo(4, 6);
    const skipped = Math.round((rec.t0! - (rec.startAt! - rec.latency)) * take.sampleRate);
    expect(take.positions.length).toBeGreaterThan(rec.frames - skipped - 1);
    expect(breaks(take.positions)).toEqual([]);
    expect(await page.evaluate(() => globalThis.wavelorn.editor.playhead)).toBe(4);
  });

  test('each take sample sits where it was heard, within a block, also with 20 ms of input latency', async () => {
    const page = mic.page();
    // The second take goes on the Voice-over track the first one made (it is focused).
    for (const extra of [0, 0.02]) {
      await page.evaluate((latency) => {
        const own = MediaStreamTrack.prototype.getSettings;
        MediaStreamTrack.prototype.getSettings = function (this: MediaStreamTrack) {
          return { ...own.call(this), latency };
        };
        localStorage.setItem('kalvoren:recopts', JSON.stringify({ countIn: 1 }));
      }, extra);
      await page.keyboard.press('r');
      await page.waitForFunction(() => globalThis.wavelorn.recording.input() !== null);
      await addTap(page);
      await recordFor(page, 2.5);
      const rec = (await page.evaluate(() => globalThis.wavelorn.recording.rec()))!;
      await page.keyboard.press('r');
      await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
      expect(rec.latency).toBeGreaterThanOrEqual(extra);

      // Input that arrived at t0 + latency was sung to playback's first beat: the take starts there.
      const heard = rec.t0! + rec.latency;
      const log = await page.evaluate(() => (globalThis as unknown as { tapLog: Array<[number, number]> }).tapLog);
      const at = log.findLast(([time]) => time <= heard)!;
      const expected = (toPosition(at[1]) + Math.round((heard - at[0]) * rec.sampleRate)) % PERIOD;
      const take = await takeOf(page, 'Voice-over');
      expect(take.clip.startBeat).toBeCloseTo(0, 6);
      const off = ((take.positions[0]! - expected + PERIOD + PERIOD / 2) % PERIOD) - PERIOD / 2;
      expect(Math.abs(off)).toBeLessThanOrEqual(128);
      expect(breaks(take.positions)).toEqual([]);
    }
  });

  test('punch-in over beats 16–24 replaces only that part of the focused track', async () => {
    const page = mic.page();
    await page.evaluate(() => {
      localStorage.setItem('kalvoren:recopts', JSON.stringify({ punch: true }));
      globalThis.wavelorn.editor.loop = { on: false, start: 16, end: 24 };
    });
    await page.keyboard.press('r');
    await expect(lastToast(page)).toHaveText('Punch-in… recording starts at the loop region and stops at its end.');
    const rec = (await page.evaluate(() => globalThis.wavelorn.recording.rec()))!;
    expect([rec.b0, rec.punch]).toEqual([12, { ls: 16, le: 24 }]);
    // Playback ends by itself at beat 24.25 (6.125 s after beat 12), which finishes the take.
    await page.waitForFunction(() => globalThis.wavelorn.recording.rec() === null, null, { timeout: 30_000 });
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
    const clips = await page.evaluate(() =>
      globalThis.wavelorn.state.clips
        .map((c) => ({ start: c.startBeat, song: c.sourceId === 'Song.wav', fadeIn: c.fadeIn ?? 0 }))
        .sort((a, b) => a.start - b.start),
    );
    expect(clips).toEqual([
      { start: 0, song: true, fadeIn: 0 },
      { start: 16, song: false, fadeIn: 0.03 },
      { start: 24, song: true, fadeIn: 0 },
    ]);
    await expect(lastToast(page)).toHaveText(/^Punched in 0:04 on "Music" — saved in your Music folder$/);
  });

  test('loop recording makes a take per complete pass and a comp that can take another', async () => {
    const page = mic.page();
    await page.evaluate(() => {
      localStorage.setItem('kalvoren:recopts', JSON.stringify({ loopTakes: true }));
      globalThis.wavelorn.editor.loop = { on: false, start: 0, end: 2 };
    });
    await page.keyboard.press('r');
    // Stop in the third pass round the 1 s loop.
    await page.waitForFunction(() => (globalThis.wavelorn.recording.rec()?.passes?.length ?? 0) >= 3);
    await page.waitForFunction(() => {
      const w = globalThis.wavelorn;
      const r = w.recording.rec()!;
      return w.playback.outputTime() > r.passes![2]! + 0.3;
    });
    await page.keyboard.press('Space');
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
    const tracks = await page.evaluate(() =>
      globalThis.wavelorn.state.tracks.map((t) => [t.name, t.mute, t.takeOf !== undefined]),
    );
    expect(tracks).toEqual([
      ['Music', false, false],
      ['Comp (Voice-over)', false, false],
      ['Take 1', true, true],
      ['Take 2', true, true],
    ]);
    expect(await page.evaluate(() => globalThis.wavelorn.editor.loop.on)).toBe(false);

    // Take 1 for the second half of the first beat.
    await page.evaluate(() => (globalThis.wavelorn.editor.loop = { on: false, start: 0.5, end: 1 }));
    // Right-click take 1 (the third row) at beat 0.75.
    const lanes = (await page.locator('#timeline').boundingBox())!;
    const row = (await page.locator('#headers .track-header').nth(2).boundingBox())!;
    const x = await page.evaluate(
      () => 0.75 * globalThis.wavelorn.editor.pxPerBeat - globalThis.wavelorn.editor.scrollX,
    );
    await page.mouse.click(lanes.x + x, row.y + row.height / 2, { button: 'right' });
    await page.locator('.menu').getByText('Use this take for the loop region (comp)').click();
    await expect(lastToast(page)).toHaveText('Comp: "Take 1" used for the loop region on "Comp (Voice-over)"');
    const comp = await page.evaluate(() => {
      const w = globalThis.wavelorn;
      const comp = w.state.tracks[1]!;
      return w.state.clips
        .filter((c) => c.trackId === comp.id)
        .map((c) => c.startBeat)
        .sort((a, b) => a - b);
    });
    expect(comp).toEqual([0, 0.5, 1]);
  });

  test('the input cannot change while a take runs', async () => {
    const page = mic.page();
    await page.keyboard.press('r');
    await recordFor(page, 0.2);
    await page.locator('#btnRecIn').click();
    await page.locator('.menu').getByText('Default input (system setting)').click();
    await expect(lastToast(page)).toHaveText('Finish the recording first');
    await page.keyboard.press('r');
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
  });

  test('a take the host cannot write stays in memory, and the message says so', async () => {
    const page = mic.page();
    // A file where the Recordings folder should be: the host cannot save there.
    const stems = path.join(mic.home, 'Music/Kalvoren Stems');
    fs.rmSync(path.join(stems, 'Recordings'), { recursive: true, force: true });
    fs.mkdirSync(stems, { recursive: true });
    fs.writeFileSync(path.join(stems, 'Recordings'), 'not a folder');
    try {
      await page.keyboard.press('r');
      await recordFor(page, 0.8);
      await page.keyboard.press('r');
      await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
      await expect(lastToast(page)).toHaveText(
        /^Recorded 0:0\d — it could not be saved, so it is only in memory: save the project to keep it$/,
      );
      const take = await takeOf(page, 'Voice-over');
      expect(take.serverPath).toBeNull();
      expect(breaks(take.positions)).toEqual([]);
      expect(await page.evaluate(() => globalThis.wavelorn.recording.unwrittenMedia())).toHaveLength(1);
    } finally {
      fs.rmSync(path.join(stems, 'Recordings'));
    }
  });
});

test.describe('a silent microphone', () => {
  const mic = useMicrophone(true);

  test('adds nothing: the Voice-over track goes and undo is as it was', async () => {
    const page = mic.page();
    await musicProject(page);
    const before = await page.evaluate(() => [globalThis.wavelorn.snapshotText(), globalThis.wavelorn.undoDepth()]);
    await page.keyboard.press('r');
    await recordFor(page, 0.8);
    await page.keyboard.press('r');
    await page.evaluate(() => globalThis.wavelorn.recording.takeFinished());
    await expect(lastToast(page)).toHaveText(
      /^The recording was silent — no sound came in from the default input\. Pick your mic with ▾ next to Rec/,
    );
    expect(await page.evaluate(() => [globalThis.wavelorn.snapshotText(), globalThis.wavelorn.undoDepth()])).toEqual(
      before,
    );
  });
});
