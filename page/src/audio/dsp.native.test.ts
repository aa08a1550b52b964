// The WebAssembly build against the native build of the same core: the native command-line
// tools analyse and stretch WAV files this test writes, and the answers must agree with the
// module's in Node.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { analyzeTempo, detectKey, followBeats, measureLufs, truePeak, wsolaStretch } from './dsp';
import { masterBuffer } from './mastering';
import { floatWavBytes, readFloatWav, type FloatAudio } from './testing/floatWav';
import { song, strike } from './testing/songs';

const run = promisify(execFile);
const buildDir = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build');
const ANALYZE = path.join(buildDir, 'wavelorn-analyze');
const STRETCH = path.join(buildDir, 'wavelorn-stretch');
const MASTER = path.join(buildDir, 'wavelorn-master');

// --- Synthesised signals ---------------------------------------------------------------------

/** Clicks whose beat length grows from `from` to `to` seconds. */
function driftingClicks(from: number, to: number, beats: number, sr: number): FloatAudio {
  const times = [0.4];
  for (let k = 1; k < beats; k++) times.push(times[k - 1]! + from + ((to - from) * k) / (beats - 1));
  const out = new Float32Array(Math.round((times.at(-1)! + 0.5) * sr));
  for (const t of times) strike(out, sr, t, 0.01, (s) => 0.8 * Math.exp(-s / 0.002) * Math.sin(2 * Math.PI * 1000 * s));
  return { sr, channels: [out] };
}

// --- The comparison --------------------------------------------------------------------------

interface NativeAnswer {
  file: string;
  tempo: { bpm: number; firstBeat: number } | null;
  key: { pc: number; mode: 'major' | 'minor' } | null;
  lufs: number | null;
  truePeak: number | null;
  beats?: { first: number; times: number[] };
}

/** The same dB value as the native answer, which is null for -Infinity (JSON cannot hold it). */
function expectSameDb(value: number, native: number | null): void {
  if (native === null) expect(value).toBe(-Infinity);
  else expect(value).toBeCloseTo(native, 9);
}

let dir = '';

async function save(name: string, audio: FloatAudio): Promise<string> {
  const file = path.join(dir, name);
  await writeFile(file, floatWavBytes(audio));
  return file;
}

async function analyzeNatively(file: string, follow?: [number, number]): Promise<NativeAnswer> {
  const args = ['--json', ...(follow ? ['--follow', String(follow[0]), String(follow[1])] : []), file];
  const { stdout } = await run(ANALYZE, args);
  return JSON.parse(stdout) as NativeAnswer;
}

beforeAll(async () => {
  dir = await mkdtemp(path.join(tmpdir(), 'wavelorn-dsp-'));
});
afterAll(async () => {
  await rm(dir, { recursive: true, force: true });
});

describe('the WebAssembly core agrees with the native build', () => {
  it.each([
    { name: 'a 128 BPM song in A minor at 44.1 kHz', audio: () => song(128, 9, 20, 44100) },
    { name: 'a 96 BPM song in E minor at 48 kHz', audio: () => song(96, 4, 20, 48000) },
    { name: 'a 3.5 s excerpt (no tempo)', audio: () => song(120, 2, 3.5, 44100) },
    { name: 'half a second (no tempo, no key)', audio: () => song(120, 2, 0.5, 44100) },
    { name: 'ten seconds of silence', audio: () => ({ sr: 44100, channels: [new Float32Array(441000)] }) },
  ])('on tempo, first beat, key, loudness and true peak: $name', async ({ audio }) => {
    const a = audio();
    const native = await analyzeNatively(await save('song.wav', a));
    expect(analyzeTempo(a.channels, a.sr)).toEqual(native.tempo);
    expect(detectKey(a.channels, a.sr)).toEqual(native.key);
    expectSameDb(measureLufs(a.channels, a.sr), native.lufs);
    expectSameDb(20 * Math.log10(truePeak(a.channels)), native.truePeak);
  });

  it('prints a line per file, and goes on past a file it cannot read', async () => {
    const good = await save('good.wav', song(128, 9, 20, 44100));
    const bad = path.join(dir, 'bad.wav');
    await writeFile(bad, 'not audio');
    const failure = await run(ANALYZE, [bad, good]).catch(
      (error: { code: number; stdout: string; stderr: string }) => error,
    );
    expect(failure).toMatchObject({ code: 1 });
    const { stdout, stderr } = failure as { stdout: string; stderr: string };
    expect(stderr).toBe(`Could not read ${bad}: not a WAV file\n`);
    expect(stdout).toMatch(
      new RegExp(
        `^${good}: 128 BPM, first beat \\d\\.\\d{3} s, key Am \\(8A\\), -\\d+\\.\\d LUFS, true peak -?\\d+\\.\\d dBTP\\n$`,
      ),
    );
  });

  it.each([
    ['0', '1e-9'],
    ['0', '11'],
    ['0', 'x'],
  ])('refuses a beat length that is no beat: --follow %s %s', async (t0, period) => {
    const file = await save('short.wav', song(120, 0, 5, 44100));
    const failure = await run(ANALYZE, ['--follow', t0, period, file]).catch(
      (error: { code: number; stderr: string }) => error,
    );
    expect(failure).toMatchObject({ code: 2 });
    expect((failure as { stderr: string }).stderr).toContain('a beat length of 0.1 to 10 seconds');
  });

  it('on tempo and key of the song it was made from', async () => {
    const a = song(128, 9, 20, 44100);
    expect(analyzeTempo(a.channels, a.sr)?.bpm).toBe(128);
    expect(detectKey(a.channels, a.sr)).toEqual({ pc: 9, mode: 'minor' });
  });

  it('on the beats followed through a drifting song', async () => {
    const a = driftingClicks(0.5, 0.55, 40, 44100);
    const native = await analyzeNatively(await save('drift.wav', a), [0.4, 0.5]);
    const trace = followBeats(a.channels, a.sr, 0.4, 0.5);
    expect(trace.first).toBe(native.beats!.first);
    expect(trace.times).toHaveLength(native.beats!.times.length);
    trace.times.forEach((t, i) => expect(t).toBeCloseTo(native.beats!.times[i]!, 9));
  });

  it.each([1.25, 1.06, 0.8])('on a stretch at rate %d, within 1e-5 per sample', async (rate) => {
    const a = song(110, 0, 6, 44100);
    const input = await save('in.wav', a);
    const output = path.join(dir, 'out.wav');
    await run(STRETCH, [input, String(rate), output]);
    const native = readFloatWav(await readFile(output));
    const stretched = wsolaStretch(a.channels, rate, a.sr);
    expect(stretched).toHaveLength(2);
    stretched.forEach((channel, c) => {
      const want = native.channels[c]!;
      expect(channel.length).toBe(want.length);
      let worst = 0;
      for (let i = 0; i < channel.length; i++) worst = Math.max(worst, Math.abs(channel[i]! - want[i]!));
      expect(worst).toBeLessThanOrEqual(1e-5);
    });
  });

  // Every target and every style once: the page's presets reach the core as values, so this also
  // holds them equal to the native build's.
  it.each([
    ['stream', 'clean', -22],
    ['apple', 'warm', -12],
    ['loud', 'bright', -18],
    ['club', 'punchy', -26],
  ])('on mastering to %s in the %s style, within 1e-5 per sample', async (target, style, level) => {
    const a = song(124, 5, 8, 44100);
    const gain = 10 ** ((level - measureLufs(a.channels, a.sr)) / 20);
    a.channels.forEach((c) => c.forEach((v, i) => (c[i] = v * gain)));
    const input = await save('mix.wav', a);
    const output = path.join(dir, 'mastered.wav');
    const { stdout } = await run(MASTER, ['--json', input, output, target, style]);
    const native = JSON.parse(stdout) as Record<string, number>;

    const result = await masterBuffer(a.channels, a.sr, target, style);
    if (!result || result.silent) throw new Error(`${target} in the ${style} style mastered nothing`);
    expect(result.style).toBe(style);
    const { before, after, tp: truePeak, gain: applied, limGr, compGr } = result;
    for (const [key, value] of Object.entries({ before, after, truePeak, gain: applied, limGr, compGr }))
      expect(value, key).toBeCloseTo(native[key]!, 6);
    const mastered = readFloatWav(await readFile(output));
    a.channels.forEach((channel, c) => {
      let worst = 0;
      for (let i = 0; i < channel.length; i++)
        worst = Math.max(worst, Math.abs(channel[i]! - mastered.channels[c]![i]!));
      expect(worst).toBeLessThanOrEqual(1e-5);
    });
  });
}, 60_000);
