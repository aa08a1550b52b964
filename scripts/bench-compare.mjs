// Sets the benchmark figures of one scripts/bench run side by side and prints the ratios:
//   node scripts/bench-compare.mjs BUILD_DIR BENCH_OUT_DIR
// Reads the native (Google Benchmark) and page (vitest bench) reports from BENCH_OUT_DIR, and
// times the whole-file stretch of the benchmark song by wavelorn-stretch, soundstretch and
// rubberband itself, each on the same 16-bit WAV.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';

const [buildDir, outDir] = process.argv.slice(2);
if (!buildDir || !outDir) {
  console.error('usage: node scripts/bench-compare.mjs BUILD_DIR BENCH_OUT_DIR');
  process.exit(2);
}
const song = path.join(outDir, 'song.wav');
const SONG_SECONDS = 240;
const SONG_MINUTES = SONG_SECONDS / 60;
// How much faster +6 % tempo is: source seconds per second of output.
const RATE = 1.06;

/** Mean milliseconds per iteration of a Google Benchmark entry whose name starts with `prefix`. */
function nativeMs(prefix) {
  const report = JSON.parse(readFileSync(path.join(outDir, 'dsp_bench.json'), 'utf8'));
  const entry = report.benchmarks.find((b) => b.name.startsWith(prefix) && b.run_type === 'iteration');
  if (!entry) throw new Error(`No native benchmark ${prefix} in dsp_bench.json`);
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[entry.time_unit];
  return entry.real_time * scale;
}

/** Mean milliseconds of a vitest bench entry. */
function pageMs(name) {
  const report = JSON.parse(readFileSync(path.join(outDir, 'page.json'), 'utf8'));
  for (const file of report.files)
    for (const group of file.groups) for (const entry of group.benchmarks) if (entry.name === name) return entry.mean;
  throw new Error(`No page benchmark "${name}" in page.json (is the benchmark song missing?)`);
}

/** The fastest of `runs` wall-clock times of a command, in seconds; null when it is missing. */
function bestSeconds(program, args, runs) {
  let best = Infinity;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    const result = spawnSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    const seconds = (performance.now() - start) / 1000;
    if (result.error || result.status !== 0) {
      console.error(`${program} failed: ${result.error?.message ?? result.stderr.toString().trim()}`);
      return null;
    }
    best = Math.min(best, seconds);
  }
  return best;
}

const fmt = (value, digits = 2) => value.toFixed(digits);
const verdict = (ok) => (ok ? 'met' : 'NOT met');

const analysisNative = nativeMs('BM_AnalyzeTempoAndKey') / 1000 / SONG_MINUTES;
const analysisWasm = pageMs('analyzeTempo + detectKey') / 1000 / SONG_MINUTES;
const stretchNative = nativeMs('BM_WsolaStretch/106') / 1000;
const stretchWasm = pageMs('wsolaStretch at rate 1.06') / 1000;

const stretched = path.join(outDir, 'stretched.wav');
const commands = [
  ['wavelorn-stretch', path.join(buildDir, 'wavelorn-stretch'), ['--pcm16', song, String(RATE), stretched], 3],
  ['soundstretch', 'soundstretch', [song, stretched, '-tempo=+6'], 3],
  // Its default engine takes tens of seconds here: one run says enough.
  ['rubberband', 'rubberband', ['-q', `-T${RATE}`, song, stretched], 1],
];
const wholeFile = commands.map(([name, program, args, runs]) => [name, bestSeconds(program, args, runs)]);
if (existsSync(stretched)) rmSync(stretched);

console.log('\n== Side by side, from this run (4-minute stereo song at 44.1 kHz)');
console.log('Analysis (analyzeTempo + detectKey), seconds per minute of audio:');
console.log(`  native       ${fmt(analysisNative, 4)} s/min   target under 0.1: ${verdict(analysisNative < 0.1)}`);
console.log(
  `  WebAssembly  ${fmt(analysisWasm, 4)} s/min   WebAssembly / native = ${fmt(analysisWasm / analysisNative)}`,
);
console.log(`wsolaStretch at rate ${RATE}, in memory, times real time:`);
console.log(`  native       ${fmt(SONG_SECONDS / stretchNative, 0)}x`);
console.log(
  `  WebAssembly  ${fmt(SONG_SECONDS / stretchWasm, 0)}x   WebAssembly / native time = ${fmt(stretchWasm / stretchNative)}` +
    `   target within 2: ${verdict(stretchWasm / stretchNative <= 2)}`,
);
console.log(`Whole-file stretch at +6 % tempo (read, stretch, write 16-bit WAV), best wall time:`);
for (const [name, seconds] of wholeFile) {
  const line = seconds === null ? 'not available' : `${fmt(seconds)} s   ${fmt(SONG_SECONDS / seconds, 0)}x real time`;
  console.log(`  ${name.padEnd(17)}${line}`);
}
const [ours, soundstretch, rubberband] = wholeFile.map(([, s]) => s);
if (ours !== null && soundstretch !== null)
  console.log(
    `  wavelorn-stretch / soundstretch speed = ${fmt(soundstretch / ours)}   target at least 1: ${verdict(ours <= soundstretch)}`,
  );
if (ours !== null && rubberband !== null)
  console.log(`  wavelorn-stretch / rubberband speed = ${fmt(rubberband / ours)}`);
console.log(
  `  in-memory native wsolaStretch / soundstretch whole file speed = ${soundstretch === null ? '-' : fmt(soundstretch / stretchNative)}`,
);
