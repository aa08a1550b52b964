// Measures the undo history on a large project: 50 tracks with effects and automation, 2000
// clips with gain lines, 200 songs, 40 tempo markers. Each of 300 edits moves one clip, as a drag
// does. Reports the time per pushUndo and per undo, and the memory that 300 steps hold, for the
// shared frozen snapshots the editor keeps and for 300 whole JSON texts of the same snapshots.
//
// Also the time to plan the stretched copies of every clip, which undo asks for.
//
// Run by scripts/bench (bundled with esbuild, then `node --expose-gc`).

import { clearUndo, pushUndo, snapshot, undo, UNDO_LIMIT } from './editPath';
import { buildLargeProject, CLIPS, SONGS, TRACKS } from './testing/largeProject';
import { PlanarAudio } from '../audio/decodedAudio';
import { editor } from '../model/editor';
import { state } from '../model/project';
import { snapshotText } from '../model/snapshot';
import { clipsBySource, neededJobs } from '../model/stretchPlan';

function heapMb(): number {
  (globalThis as { gc?: () => void }).gc?.();
  (globalThis as { gc?: () => void }).gc?.();
  return process.memoryUsage().heapUsed / 2 ** 20;
}

function moveAClip(i: number): void {
  state.clips[(i * 7919) % CLIPS]!.startBeat += 1;
}

buildLargeProject();
const oneText = snapshotText(snapshot());

// The history the editor keeps.
clearUndo();
const baseShared = heapMb();
let pushMs = 0;
for (let i = 0; i < UNDO_LIMIT; i++) {
  const t0 = performance.now();
  pushUndo();
  pushMs += performance.now() - t0;
  moveAClip(i);
}
const sharedMb = heapMb() - baseShared;
let undoMs = 0;
for (let i = 0; i < UNDO_LIMIT; i++) {
  const t0 = performance.now();
  undo();
  undoMs += performance.now() - t0;
}

// The same steps as whole JSON texts.
clearUndo();
const baseText = heapMb();
const texts: string[] = [];
let textMs = 0;
for (let i = 0; i < UNDO_LIMIT; i++) {
  const t0 = performance.now();
  texts.push(JSON.stringify(snapshot()));
  textMs += performance.now() - t0;
  moveAClip(i);
}
const textMb = heapMb() - baseText;

// Undo asks for the stretched copies the restored project needs; with the songs decoded that is
// a plan over every clip (none of these are, so the undo figure above leaves it out).
for (const src of editor.sources.values()) src.buffer = new PlanarAudio([], 44100);
const PLANS = 20;
let planMs = 0;
let jobs = 0;
for (let run = 0; run < PLANS; run++) {
  const t0 = performance.now();
  jobs = 0;
  const clipsOf = clipsBySource();
  for (const src of editor.sources.values()) jobs += neededJobs(src, clipsOf.get(src.id) ?? []).size;
  planMs += performance.now() - t0;
}

const fmt = (n: number, digits = 2) => n.toFixed(digits);
console.log(
  `undo history, ${TRACKS} tracks, ${CLIPS} clips, ${SONGS} songs; one snapshot text ${fmt(oneText.length / 1024, 0)} KB`,
);
console.log(`  pushUndo        ${fmt(pushMs / UNDO_LIMIT, 3)} ms per call (shared frozen snapshot)`);
console.log(`  undo            ${fmt(undoMs / UNDO_LIMIT, 3)} ms per call`);
console.log(`  JSON text       ${fmt(textMs / UNDO_LIMIT, 3)} ms per snapshot (for comparison)`);
console.log(`  copies planned  ${fmt(planMs / PLANS, 3)} ms for all ${CLIPS} clips decoded (${jobs} copies)`);
console.log(`  ${UNDO_LIMIT} steps held   ${fmt(sharedMb, 1)} MB shared snapshots vs ${fmt(textMb, 1)} MB JSON texts`);
if (texts.length !== UNDO_LIMIT) throw new Error('lost texts');
