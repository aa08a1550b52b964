// What an edit during playback costs: the graph torn down, built again and scheduled from the
// playhead, on a project of 50 tracks and 400 clips (half of the songs beat-matched at other
// tempos, a gradual tempo change, effects, vocal presets and automation lines on some tracks),
// in this machine's Chromium, against a display frame of 16 ms; and the nodes each restart makes.
//
// The machine is shared, so besides the wall time of each restart (inflated when other work takes
// the cores) the page thread's own CPU time for it is read from a trace of the page (the task's
// thread time), which other work on the machine hardly changes. Variants of the project show where
// the time goes. Figures go to the console and to $WAVELORN_BUILD_DIR/bench/playback-restart.json.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { CLIPS_PER_TRACK, openBigProject, SONGS, spread, TRACKS } from './bigProject';
import { startHost, test } from '../e2e/host';
import { homeEnv } from '../e2e/testHome';
import type { Track } from '../../page/src/model/project';

const RESTARTS = 16;
const FRAME_MS = 16;
/** Between restarts, as between edits: the idle time in which reverbs are made ready (under load too). */
const PAUSE_MS = 3000;
const out = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'bench');

interface Variant {
  readonly name: string;
  readonly effects: boolean;
  readonly clips: boolean;
}
/** [from beat, by an edit] */
const RUNS = [
  [0, false],
  [160, false],
  [0, true],
] as const;
const VARIANTS: Variant[] = [
  { name: 'the whole project', effects: true, clips: true },
  { name: 'without effects', effects: false, clips: true },
  { name: 'tracks only (no clips)', effects: true, clips: false },
];

/** Effects, vocal presets and automation lines on some of the tracks. */
function trackFields(effects: boolean): Array<Partial<Track>> {
  return Array.from({ length: TRACKS }, (_, t) => ({
    volume: 0.8,
    fx: {
      eq: { bass: t % 3 === 0 ? 2 : 0, treble: 0 },
      filter: 0,
      echo: { on: effects && t % 7 === 0, time: 0.75, feedback: 0.4, mix: 0.35 },
      reverb: { on: effects && t % 5 === 0, size: 1.5 + (t % 4), mix: 0.3 },
      vocal: { preset: effects && t % 17 === 0 ? 'pop' : 'off', amount: 1 },
    },
    ...(t % 4 === 0
      ? { env: { volume: Array.from({ length: 10 }, (_, k) => ({ beat: k * 16, v: 0.5 + 0.05 * k })) } }
      : t % 6 === 0
        ? {
            env: {
              filter: [
                { beat: 0, v: -0.6 },
                { beat: 64, v: 0 },
              ],
            },
          }
        : {}),
  }));
}

function openProject(page: Page, url: string, variant: Variant): Promise<void> {
  return openBigProject(page, url, {
    sampleRate: 44100,
    // Half the songs lock to the grid at tempos of their own; the others play as recorded.
    songBpm: Array.from({ length: SONGS }, (_, i) => (i % 2 === 0 ? 96 + 3 * i : null)),
    peaks: false,
    tracks: trackFields(variant.effects),
    clips: variant.clips,
    // Steady, then a gradual change over beats 120 … 128, then a step down.
    tempos: [
      { id: 'tm1', beat: 120, bpm: 120 },
      { id: 'tm2', beat: 128, bpm: 126, ramp: true },
      { id: 'tm3', beat: 256, bpm: 100 },
    ],
  });
}

/**
 * One restart from `from` (or an edit that restarts) and its wall time; with `count`, the nodes it
 * made by kind (counting slows the restart: such a run is not timed).
 */
function restartOnce(page: Page, from: number, byEdit: boolean, count = false) {
  return page.evaluate(
    ({ from, byEdit, count }) => {
      const w = globalThis.wavelorn;
      const made: Record<string, number> = {};
      const proto = BaseAudioContext.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
      const kinds = Object.getOwnPropertyNames(BaseAudioContext.prototype).filter((n) => n.startsWith('create'));
      const originals = count ? kinds.map((name) => [name, proto[name]!] as const) : [];
      for (const [name, original] of originals) {
        proto[name] = function (this: unknown, ...args: unknown[]) {
          made[name] = (made[name] ?? 0) + 1;
          return original.apply(this, args);
        };
      }
      w.editor.playhead = from;
      performance.mark('restart');
      const t0 = performance.now();
      if (byEdit) {
        // As the interface makes it: undo step, change, announcement, restart from the play position.
        w.edit({ clips: true }, () => {
          const clip = w.state.clips[0];
          if (clip) clip.gain = clip.gain === 1 ? 0.9 : 1;
        });
      } else {
        void w.playback.restartPlayback(from);
      }
      const ms = performance.now() - t0;
      for (const [name, original] of originals) proto[name] = original;
      return { ms, made };
    },
    { from, byEdit, count },
  );
}

interface TraceEvent {
  readonly name: string;
  readonly cat: string;
  readonly ph: string;
  readonly ts: number;
  readonly dur?: number;
  readonly tdur?: number;
  readonly tid: number;
}

/** Runs `work` while the page is traced; returns the page thread's CPU ms of each task that marked 'restart'. */
async function restartCpuMs(page: Page, work: () => Promise<void>): Promise<number[]> {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...(data.value as unknown as TraceEvent[])));
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: ['toplevel', 'blink.user_timing'] },
    transferMode: 'ReportEvents',
  });
  await work();
  const complete = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  const tasks = events.filter((e) => e.cat === 'toplevel' && e.ph === 'X' && e.tdur !== undefined);
  return events
    .filter((e) => e.name === 'restart' && e.cat.includes('blink.user_timing'))
    .map((mark) => {
      const task = tasks.find((t) => t.tid === mark.tid && t.ts <= mark.ts && mark.ts <= t.ts + t.dur!);
      return (task?.tdur ?? NaN) / 1000;
    });
}

test('restarting playback on a 50-track, 400-clip project', async ({ page }) => {
  test.setTimeout(30 * 60_000);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-restart-bench-'));
  const host = await startHost([], homeEnv(home));
  const figures = [];
  try {
    for (const variant of VARIANTS) {
      // Without clips playback ends at once, so an edit has nothing to restart.
      const runs = variant.clips ? RUNS : RUNS.filter(([, byEdit]) => !byEdit);
      for (const [from, byEdit] of runs) {
        await openProject(page, host.url, variant);
        await page.evaluate((from) => {
          wavelorn.editor.playhead = from;
          return wavelorn.playback.startPlay();
        }, from);
        const wall: number[] = [];
        await page.waitForTimeout(PAUSE_MS);
        const nodes = (await restartOnce(page, from, byEdit, true)).made;
        const cpu = await restartCpuMs(page, async () => {
          for (let i = 0; i < RESTARTS; i++) {
            await page.waitForTimeout(PAUSE_MS);
            wall.push((await restartOnce(page, from, byEdit)).ms);
          }
        });
        await page.evaluate(() => wavelorn.playback.stopAndReturn());
        figures.push({
          project: variant.name,
          from,
          what: byEdit ? 'edit + restart' : 'restart',
          wallMs: spread(wall),
          cpuMs: spread(cpu),
          players: nodes.createBufferSource ?? 0,
          nodes: Object.values(nodes).reduce((s, n) => s + n, 0),
          byKind: nodes,
        });
      }
    }
  } finally {
    host.process.kill('SIGTERM');
    fs.rmSync(home, { recursive: true, force: true });
  }
  console.log(`\n== Restarting playback: ${TRACKS} tracks, ${TRACKS * CLIPS_PER_TRACK} clips, ${RESTARTS} runs each`);
  console.log(`   target: within a display frame of ${FRAME_MS} ms; load average now ${os.loadavg()[0]!.toFixed(1)}`);
  for (const f of figures) {
    console.log(
      `  ${f.project.padEnd(24)} ${f.what.padEnd(15)} from beat ${String(f.from).padEnd(4)} ` +
        `CPU median ${f.cpuMs.median.toFixed(1).padStart(6)} ms (least ${f.cpuMs.min.toFixed(1).padStart(6)}) ` +
        `${f.cpuMs.median < FRAME_MS ? 'met    ' : 'NOT met'}  wall median ${f.wallMs.median.toFixed(1).padStart(6)} ms ` +
        `(least ${f.wallMs.min.toFixed(1).padStart(6)})  ` +
        `${f.nodes} nodes, ${f.players} players`,
    );
  }
  console.log(`  nodes by kind (whole project, from beat 0): ${JSON.stringify(figures[0]!.byKind)}`);
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'playback-restart.json'), JSON.stringify(figures, null, 1));
});
