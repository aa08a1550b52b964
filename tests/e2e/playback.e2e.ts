// Live playback in the running editor: the transport driven with the mouse and keys, the play
// position read against the audio output's clock. Timing checks compare the two clocks the page
// has, never a fixed wait, so a busy machine only makes the test slower.
import type { Page } from '@playwright/test';

import { expect, test } from './host';
import { at, peak, setProject, SR, type ProjectSpec } from './mixProject';

/** Page errors and console errors, collected for the whole test. */
function watchErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

test.beforeEach(async ({ page, host }) => {
  await page.goto(host.url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
});

const isPlaying = (page: Page) => page.evaluate(() => wavelorn.playback.isPlaying());
const currentBeat = (page: Page) => page.evaluate(() => wavelorn.playback.currentBeat());

// 120 BPM, 240 from beat 2: a 3 s clip fills beats 0 … 10.
const song: ProjectSpec = {
  tempos: [[2, 240]],
  songs: [{ id: 'song.wav', seconds: 3, bpm: null, signal: 'sine', level: 0.5, freq: 440 }],
  tracks: [{}],
  clips: [{ sourceId: 'song.wav' }],
};
const secondsAt = (b: number) => (b <= 2 ? b * 0.5 : 1 + (b - 2) * 0.25);

test("plays at the tempo map's rate on the output clock and returns to its start at the end", async ({ page }) => {
  const errors = watchErrors(page);
  await setProject(page, song);
  await page.evaluate(() => (wavelorn.editor.playhead = 0.5));
  await page.locator('#playBtn').click();
  await expect(page.locator('#playBtn')).toHaveText('❚❚');

  // Play positions with the output clock and the wall clock of the same moment, across the tempo change.
  const samples = await page.evaluate(async () => {
    const seen: Array<{ beat: number; out: number; wall: number; master: number; track: number }> = [];
    while (wavelorn.playback.isPlaying() && seen.length < 40) {
      const { playback } = wavelorn;
      // The output clock moves a block of frames at a time: keep positions read within one block.
      const out = playback.outputTime();
      const beat = playback.currentBeat();
      const wall = performance.now() / 1000;
      if (playback.outputTime() === out) {
        seen.push({ beat, out, wall, master: playback.meterPeak('__master'), track: playback.meterPeak('t1') });
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return seen;
  });
  // Once the first beat is heard (the start is scheduled a moment ahead), the seconds between two
  // play positions under the tempo map are the output clock's.
  const heard = samples.filter((s) => s.beat > 0.5);
  expect(heard.length).toBeGreaterThan(5);
  for (let i = 1; i < heard.length; i++) {
    const [a, b] = [heard[i - 1]!, heard[i]!];
    expect(secondsAt(b.beat) - secondsAt(a.beat)).toBeCloseTo(b.out - a.out, 4);
  }
  const first = samples[0]!;
  const last = samples.at(-1)!;
  expect(last.beat).toBeGreaterThan(2);
  // The output clock runs in real time (within what any busy machine keeps).
  const rate = (last.out - first.out) / (last.wall - first.wall);
  expect(rate).toBeGreaterThan(0.5);
  expect(rate).toBeLessThan(2);
  // The meters see the tone while it plays.
  expect(Math.max(...samples.map((s) => s.track))).toBeGreaterThan(0.2);
  expect(Math.max(...samples.map((s) => s.master))).toBeGreaterThan(0.2);

  // Past the end it stops by itself and the playhead goes back to where it started.
  await expect.poll(() => isPlaying(page), { timeout: 15_000 }).toBe(false);
  await expect(page.locator('#playBtn')).toHaveText('▶');
  expect(await currentBeat(page)).toBe(0.5);
  await expect(page.locator('#clockBars')).toHaveText('1.1.500');
  expect(await page.evaluate(() => wavelorn.playback.meterPeak('__master'))).toBe(0);
  expect(errors).toEqual([]);
});

test('edits, seeks and switches during playback restart it from where it is, without errors', async ({ page }) => {
  const errors = watchErrors(page);
  // A long clip, so playback runs through the whole test.
  await setProject(page, { ...song, tempos: [], songs: [{ ...song.songs[0]!, seconds: 60 }], limiter: true });
  await page.keyboard.press('Space');
  await expect.poll(() => currentBeat(page)).toBeGreaterThan(1);

  // An edit through the edit path: playback restarts at once, from the current beat.
  const before = await currentBeat(page);
  await page.evaluate(() =>
    wavelorn.edit({ clips: true }, () => {
      wavelorn.state.clips[0]!.gain = 0.5;
    }),
  );
  const after = await currentBeat(page);
  expect(await isPlaying(page)).toBe(true);
  expect(after).toBeGreaterThanOrEqual(before);
  expect(after - before).toBeLessThan(4);
  await expect.poll(() => currentBeat(page)).toBeGreaterThan(after);

  // Switching the limiter off rebuilds the master chain while playing.
  await page.locator('#limiterBtn').click();
  await expect(page.locator('#toast')).toHaveText('Limiter off');
  expect(await page.evaluate(() => wavelorn.state.master.limiter)).toBe(false);
  expect(await isPlaying(page)).toBe(true);
  await expect.poll(() => page.evaluate(() => wavelorn.playback.meterPeak('__master'))).toBeGreaterThan(0.1);

  // A seek jumps there and makes it the place stop returns to.
  await page.evaluate(() => wavelorn.playback.seek(40));
  const landed = await currentBeat(page);
  expect(landed).toBeGreaterThanOrEqual(40);
  expect(landed).toBeLessThan(44);
  await page.keyboard.press('Space');
  expect(await isPlaying(page)).toBe(false);
  expect(await currentBeat(page)).toBe(40);
  await expect(page.locator('#clockTime')).toHaveText('0:20.000');
  expect(errors).toEqual([]);
});

test.describe('where playback starts and ends', () => {
  test('pressing play at or after the end plays from the start', async ({ page }) => {
    await setProject(page, song);
    await page.evaluate(() => (wavelorn.editor.playhead = 12));
    await page.locator('#playBtn').click();
    await expect.poll(() => currentBeat(page)).toBeGreaterThan(0);
    expect(await currentBeat(page)).toBeLessThan(10);
    // Stop returns to where the user pressed play.
    await page.locator('#stopBtn').click();
    expect(await currentBeat(page)).toBe(12);
    // Stopped, the stop button takes the playhead to the start.
    await page.locator('#stopBtn').click();
    expect(await currentBeat(page)).toBe(0);
  });

  test('without clips the metronome alone plays 64 bars', async ({ page }) => {
    await setProject(page, { songs: [], tracks: [{}], clips: [] });
    await page.locator('#metronomeBtn').click();
    await expect(page.locator('#metronomeBtn')).toHaveClass(/\bon\b/);
    await page.locator('#playBtn').click();
    await expect.poll(() => isPlaying(page)).toBe(true);
    expect(await page.evaluate(() => wavelorn.playback.playbackEnd())).toBe(256);
    await page.keyboard.press('n');
    await expect(page.locator('#metronomeBtn')).not.toHaveClass(/\bon\b/);
    await page.keyboard.press('Space');
  });

  test('a loop plays round while the playhead starts inside it, and is ignored outside it', async ({ page }) => {
    await setProject(page, song);
    await page.evaluate(() => {
      wavelorn.editor.loop = { on: true, start: 4, end: 8 };
      wavelorn.editor.playhead = 1;
    });
    await page.locator('#playBtn').click();
    await expect.poll(() => isPlaying(page)).toBe(true);
    expect(await page.evaluate(() => wavelorn.playback.playbackEnd())).toBe(10);
    await page.locator('#playBtn').click();

    await page.evaluate(() => (wavelorn.editor.playhead = 5));
    await page.locator('#playBtn').click();
    expect(await page.evaluate(() => wavelorn.playback.playbackEnd())).toBe(Infinity);
    // Round and round: the play position comes back below where it was, and stays in the loop.
    await page.waitForFunction(
      () => {
        const beat = wavelorn.playback.currentBeat();
        const w = globalThis as unknown as { loopHigh?: number };
        const wrapped = w.loopHigh !== undefined && w.loopHigh > 7 && beat < 6;
        w.loopHigh = Math.max(w.loopHigh ?? 0, beat);
        return wrapped;
      },
      undefined,
      { polling: 50, timeout: 20_000 },
    );
    const beat = await currentBeat(page);
    expect(beat).toBeGreaterThanOrEqual(4);
    expect(beat).toBeLessThan(8);
    expect(await isPlaying(page)).toBe(true);
    await page.locator('#playBtn').click();
  });
});

test('metronome clicks: high and louder on the downbeat, following the times given; count-in at fixed levels', async ({
  page,
}) => {
  const { left, count } = await page.evaluate(async (sr) => {
    const render = async (
      schedule: (setup: { ctx: OfflineAudioContext; dest: AudioNode; beatsPerBar: number }) => void,
    ) => {
      const ctx = new OfflineAudioContext(1, sr * 3, sr);
      schedule({ ctx, dest: ctx.destination, beatsPerBar: 3 });
      return Array.from((await ctx.startRendering()).getChannelData(0));
    };
    // Beats 0.5 … 4 at 0.5 s a beat from second 0.25 (so the clicks of beats 1, 2, 3).
    const left = await render((setup) =>
      wavelorn.playback.metronome.scheduleClicks(setup, 0.5, 4, (b) => 0.25 + b * 0.5, 0.6, []),
    );
    const count = await render((setup) => wavelorn.playback.metronome.countInClicks(setup, 0.1, 4, 0.5, []));
    return { left, count };
  }, SR);
  // A click peaks just under its envelope's top, wherever its tone's phase is then.
  const click = (data: number[], t: number) => peak(data, at(t), at(t + 0.07));
  const expectClick = (level: number, top: number) => {
    expect(level).toBeGreaterThan(0.9 * top);
    expect(level).toBeLessThanOrEqual(top + 1e-4);
  };
  const pitch = (data: number[], t: number) => {
    let rises = 0;
    for (let i = at(t) + 1; i < at(t + 0.05); i++) if (data[i - 1]! < 0 && data[i]! >= 0) rises++;
    return rises / 0.05;
  };
  expect(peak(left, 0, at(0.74))).toBe(0);
  // Beat 3 is the downbeat of a 3/4 bar.
  expectClick(click(left, 0.75), 0.6 * 0.32);
  expectClick(click(left, 1.25), 0.6 * 0.32);
  expectClick(click(left, 1.75), 0.6 * 0.5);
  expect(pitch(left, 0.75)).toBeCloseTo(1175, -2);
  expect(pitch(left, 1.75)).toBeCloseTo(1760, -2);
  expect(peak(left, at(1.83))).toBe(0);
  [0.4, 0.28, 0.28, 0.4].forEach((top, i) => expectClick(click(count, 0.1 + 0.5 * i), top));
});
