// Sets the benchmark figures of one scripts/bench run side by side and prints the ratios:
//   node scripts/bench-compare.mjs BUILD_DIR BENCH_OUT_DIR
// Reads the native (Google Benchmark, libebur128 included) and page (vitest bench) reports from
// BENCH_OUT_DIR, and times the whole-file stretch of the benchmark song by wavelorn-stretch,
// soundstretch and rubberband itself, and its MP3 encode by Debian's lame command, each on the
// same 16-bit WAV.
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

/** The Google Benchmark entry whose name starts with `prefix` in `program`'s report; null without it. */
function nativeEntry(prefix, program = 'dsp_bench') {
  const file = path.join(outDir, `${program}.json`);
  if (!existsSync(file)) return null;
  const report = JSON.parse(readFileSync(file, 'utf8'));
  return report.benchmarks.find((b) => b.name.startsWith(prefix) && b.run_type === 'iteration') ?? null;
}

/** Mean milliseconds per iteration of a Google Benchmark entry, wall clock and processor. */
function nativeTimes(prefix, program = 'dsp_bench') {
  const entry = nativeEntry(prefix, program);
  if (!entry) return null;
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[entry.time_unit];
  return { wall: entry.real_time * scale, cpu: entry.cpu_time * scale, entry };
}

function nativeMs(prefix) {
  const times = nativeTimes(prefix);
  if (!times) throw new Error(`No native benchmark ${prefix} in dsp_bench.json`);
  return times.wall;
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

// The page encoder's settings: plain stereo, constant 320 kbps, quality 3, no Info tag, no bit
// reservoir; no ReplayGain pass, which the page's encoder does not make either.
const mp3 = path.join(outDir, 'song.mp3');
const lameCommand = bestSeconds(
  'lame',
  ['--quiet', '-b', '320', '--cbr', '-m', 's', '-q', '3', '-t', '--nores', '--noreplaygain', song, mp3],
  3,
);
if (existsSync(mp3)) rmSync(mp3);
const mp3Wasm = pageMs('encodeMp3 (LAME in WebAssembly)') / 1000;
const mp3Port = pageMs('LAME JavaScript port') / 1000;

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

// Loudness and true peak: ours natively and in WebAssembly against libebur128, on the song as its
// 16-bit WAV holds it.
const loudness = nativeTimes('BM_MeasureLufsAndTruePeak');
const ebur = nativeTimes('BM_Ebur128LoudnessAndTruePeak', 'ebur128_bench');
const eburLoudness = nativeTimes('BM_Ebur128Loudness/', 'ebur128_bench');
const wasmMeasure = pageMs('measureLufs + truePeak');
const wasmValues = JSON.parse(readFileSync(path.join(outDir, 'page-loudness.json'), 'utf8'));
const ms = (t) => `${fmt(t.wall, 0).padStart(6)} ms wall, ${fmt(t.cpu, 0).padStart(6)} ms processor`;
const values = (lufs, tp) => `${fmt(lufs, 3)} LUFS, true peak ${tp === undefined ? '   -  ' : fmt(tp, 3)} dBTP`;
console.log('Integrated loudness + true peak of the song, per run:');
console.log(`  native       ${ms(loudness)}   ${values(loudness.entry.lufs, loudness.entry.true_peak_dbtp)}`);
console.log(
  `  WebAssembly  ${fmt(wasmMeasure, 0).padStart(6)} ms wall${' '.repeat(23)}${values(wasmValues.lufs, wasmValues.tp)}`,
);
if (ebur && eburLoudness) {
  console.log(`  libebur128   ${ms(ebur)}   ${values(ebur.entry.lufs, ebur.entry.true_peak_dbtp)}`);
  console.log(`  libebur128 loudness alone ${ms(eburLoudness)}`);
  const gap = Math.max(Math.abs(loudness.entry.lufs - ebur.entry.lufs), Math.abs(wasmValues.lufs - ebur.entry.lufs));
  console.log(`  loudness against libebur128: ${fmt(gap, 4)} LU apart   target within 0.1: ${verdict(gap <= 0.1)}`);
  console.log(
    `  speed: native ${fmt(ebur.wall / loudness.wall)}x libebur128 (processor ${fmt(ebur.cpu / loudness.cpu)}x), ` +
      `WebAssembly ${fmt(ebur.wall / wasmMeasure)}x libebur128, WebAssembly / native time = ${fmt(wasmMeasure / loudness.wall)}`,
  );
} else {
  console.log('  libebur128   not available (scripts/setup installs libebur128-dev)');
}
const master = nativeTimes('BM_MasterToStream');
const wasmMaster = pageMs('masterBuffer to stream');
console.log('Mastering the song to stream (clean), end to end:');
console.log(
  `  native       ${fmt(master.wall / 1000)} s wall (${fmt(master.cpu / 1000)} s processor)   ` +
    `${fmt(SONG_SECONDS / (master.wall / 1000), 0)}x real time   after ${fmt(master.entry.after_lufs, 2)} LUFS, ` +
    `${fmt(master.entry.true_peak_dbtp, 2)} dBTP`,
);
console.log(
  `  WebAssembly  ${fmt(wasmMaster / 1000)} s wall   ${fmt(SONG_SECONDS / (wasmMaster / 1000), 0)}x real time   ` +
    `WebAssembly / native time = ${fmt(wasmMaster / master.wall)}`,
);
console.log('MP3 encode at 320 kbps, times real time:');
console.log(`  page encoder (LAME 3.99.5 in WebAssembly, in memory)  ${fmt(SONG_SECONDS / mp3Wasm, 1)}x`);
console.log(
  `  LAME JavaScript port (in memory)                      ${fmt(SONG_SECONDS / mp3Port, 1)}x   WebAssembly / port speed = ${fmt(mp3Port / mp3Wasm)}`,
);
console.log(
  `  Debian lame 3.100 command (read WAV, write MP3)       ${lameCommand === null ? 'not available' : `${fmt(SONG_SECONDS / lameCommand, 1)}x   page encoder / lame command speed = ${fmt(lameCommand / mp3Wasm)}`}`,
);
