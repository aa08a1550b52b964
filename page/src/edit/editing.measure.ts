// Measures the editing operations on a large project: 50 tracks with automation, 2000 clips with
// gain lines, 200 songs (beat-matched), 40 tempo markers. Each of split, paste and repeat runs
// 100 times on a different place; the time per operation covers the whole edit: its checks, the
// undo snapshot, the change, the plan of the stretched copies its songs need, and `afterEdit`
// (which in Node has no view registered to run). Each run is undone again, untimed, so every one
// meets the 2000-clip project.
//
// Run by scripts/bench (bundled with esbuild, then `node --expose-gc`).

import { copySelection, paste } from './clipboard';
import { clearUndo, pushUndo, undo } from './editPath';
import { repeatSelection } from './repeat';
import { splitAndSelectLeft } from './split';
import { buildLargeProject, CLIPS, SONGS, TRACKS } from './testing/largeProject';
import { PlanarAudio } from '../audio/decodedAudio';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { state, type Clip } from '../model/project';

const RUNS = 100;

function clipAt(i: number): Clip {
  return state.clips[(i * 7919) % CLIPS]!;
}

function selectAround(i: number, count: number): void {
  editor.selection = new Set(Array.from({ length: count }, (_, k) => clipAt(i + k).id));
}

/** Milliseconds per run of `operation`, each run undone again outside the timing. */
function measure(prepare: (i: number) => void, operation: (i: number) => void): number[] {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    prepare(i);
    const t0 = performance.now();
    operation(i);
    times.push(performance.now() - t0);
    undo();
  }
  return times;
}

function summary(name: string, times: number[]): string {
  const sorted = [...times].sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  const median = sorted[Math.floor(sorted.length / 2)]!;
  const p95 = sorted[Math.floor(sorted.length * 0.95)]!;
  return `  ${name.padEnd(34)} ${mean.toFixed(3)} ms mean, ${median.toFixed(3)} median, ${p95.toFixed(3)} p95`;
}

showMessagesOn({ toast: () => {}, status: () => {} });
buildLargeProject();
// Decoded, so each edit plans the stretched copies of its songs as in the editor (their audio is
// empty: the copies themselves are not made here).
for (const src of editor.sources.values()) src.buffer = new PlanarAudio([], 44100);
clearUndo();
// The first snapshot copies every record; every later one shares the unchanged copies.
pushUndo();

const results = [
  summary(
    'split a clip in the middle',
    measure(
      () => {},
      (i) => {
        const c = clipAt(i);
        splitAndSelectLeft(c, (c.startBeat + clipEnd(c)) / 2);
      },
    ),
  ),
  summary(
    'paste 8 clips from 8 tracks',
    measure(
      (i) => {
        selectAround(i, 8);
        copySelection();
        editor.focusTrackId = state.tracks[i % TRACKS]!.id;
        editor.playhead = 4 * CLIPS + 16 * i;
      },
      () => paste(),
    ),
  ),
  summary(
    'repeat 4 clips 4 times (12 copies)',
    measure(
      (i) => selectAround(i, 4),
      () => repeatSelection(4),
    ),
  ),
  summary(
    'the undo snapshot alone',
    measure(
      (i) => (clipAt(i).startBeat += 1),
      () => pushUndo(),
    ),
  ),
];

console.log(`editing, ${TRACKS} tracks, ${CLIPS} clips, ${SONGS} songs, ${RUNS} runs each (each undone, untimed)`);
for (const line of results) console.log(line);
// The stretch queue would go on making the (empty) copies the edits asked for: not measured here.
process.exit(0);
