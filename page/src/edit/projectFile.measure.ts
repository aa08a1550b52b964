// Measures saving and opening the large project of the measurements (50 tracks, 2000 clips, 200
// songs, 40 tempo markers), its clips' values spread as dragging leaves them so that the text
// compresses as a real project's does. Save is the document, its JSON text and the DEFLATE
// container; open is unpacking, parsing, checking every value and loading it (its songs already
// known to the editor and decoded, so no file is read). Reports the median of 15 runs of each, and
// the file's size against the same document as plain JSON.
//
// Run by scripts/bench (bundled with esbuild, then `node`).

import { loadProject } from './loadProject';
import { provideDialogAnswers } from './testing/dialogAnswers';
import { buildLargeProject, CLIPS, SONGS, TRACKS } from './testing/largeProject';
import { random } from './testing/random';
import { PlanarAudio } from '../audio/decodedAudio';
import { editor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { state } from '../model/project';
import { projectData } from '../model/projectData';
import { decodeProject, encodeProject } from '../model/projectFile';

const RUNS = 15;

async function median(run: () => Promise<unknown>): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    await run();
    times.push(performance.now() - t0);
  }
  return times.sort((a, b) => a - b)[Math.floor(RUNS / 2)]!;
}

showMessagesOn({ toast: () => {}, status: () => {} });
provideDialogAnswers();
buildLargeProject();
const next = random(7);
for (const clip of state.clips) {
  Object.assign(clip, { startBeat: clip.startBeat + next() * 4, offset: next() * 60, gain: 0.5 + next() });
  clip.gainPts = [
    { r: 0, v: next() },
    { r: 1 + next() * 8, v: next() },
  ];
}
// Decoded, so opening plans their stretched copies as the editor does, and reads no file.
for (const src of editor.sources.values()) src.buffer = new PlanarAudio([], 44100);

let file = new Uint8Array();
const saveMs = await median(async () => (file = await encodeProject(projectData())));
const json = JSON.stringify(projectData());
const textMs = await median(async () => JSON.stringify(projectData()));
const openMs = await median(async () => loadProject(await decodeProject(file), 'Bench', null));
const parseMs = await median(async () => JSON.parse(json));
if (state.clips.length !== CLIPS || state.clips.at(-1)!.sourceId !== `Music/song ${(CLIPS - 1) % SONGS}.mp3`) {
  throw new Error('the project did not open whole');
}

const kb = (bytes: number) => `${(bytes / 1024).toFixed(0)} KB`;
const share = ((100 * file.byteLength) / json.length).toFixed(1);
const indented = JSON.stringify(projectData(), null, 2).length;
console.log(`project file, ${TRACKS} tracks, ${CLIPS} clips, ${SONGS} songs (median of ${RUNS})`);
console.log(`  save            ${saveMs.toFixed(1)} ms (document, JSON text and DEFLATE container)`);
console.log(`  open            ${openMs.toFixed(1)} ms (unpack, parse, check every value, load)`);
console.log(`  for comparison  ${textMs.toFixed(1)} ms JSON text alone, ${parseMs.toFixed(1)} ms JSON.parse alone`);
console.log(
  `  size            ${kb(file.byteLength)} file vs ${kb(json.length)} compact JSON (${share} %), ${kb(indented)} indented`,
);
