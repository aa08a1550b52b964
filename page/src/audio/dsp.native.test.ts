// The WebAssembly build against the native build of the same core: the native command-line
// tools analyse and stretch WAV files this test writes, and the answers must agree with the
// module's in Node.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { analyzeTempo, detectKey, followBeats, wsolaStretch } from './dsp';
import { floatWavBytes, readFloatWav, type FloatAudio } from './testing/floatWav';

const run = promisify(execFile);
const buildDir = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build');
const ANALYZE = path.join(buildDir, 'wavelorn-analyze');
const STRETCH = path.join(buildDir, 'wavelorn-stretch');

// --- Synthesised signals ---------------------------------------------------------------------

/** A fixed-seed noise source in −1 … 1. */
function noise(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 31 - 1;
  };
}

/** Adds voice(t) for `length` seconds from `at` seconds. */
function strike(out: Float32Array, sr: number, at: number, length: number, voice: (t: number) => number): void {
  const from = Math.round(at * sr);
  const to = Math.min(out.length, from + Math.round(length * sr));
  for (let i = from; i < to; i++) out[i]! += voice((i - from) / sr);
}

/** Kick on every beat, noise snare on 2 and 4, hats on eighths, and a minor-key cadence. */
function song(bpm: number, tonic: number, seconds: number, sr: number): FloatAudio {
  const drums = new Float32Array(Math.round(seconds * sr));
  const chords = new Float32Array(drums.length);
  const hiss = noise(7);
  const beat = 60 / bpm;
  for (let k = 0; k * beat < seconds; k++) {
    strike(
      drums,
      sr,
      k * beat,
      0.3,
      (t) => 0.9 * Math.exp(-t / 0.08) * Math.sin(2 * Math.PI * (50 * t + 3 * (1 - Math.exp(-t / 0.03)))),
    );
    if (k % 2) strike(drums, sr, k * beat, 0.2, (t) => 0.45 * Math.exp(-t / 0.04) * hiss());
    for (const half of [0, 0.5])
      strike(drums, sr, (k + half) * beat, 0.05, (t) => 0.15 * Math.exp(-t / 0.008) * hiss());
  }
  const cadence = [
    [0, 3, 7],
    [5, 8, 12],
    [7, 11, 14],
    [0, 3, 7],
  ];
  for (let c = 0; c * 2 < seconds; c++) {
    const chord = cadence[c % cadence.length]!;
    for (const midi of [36 + tonic + chord[0]!, ...chord.map((d) => 48 + tonic + d)]) {
      const hz = 440 * 2 ** ((midi - 69) / 12);
      strike(chords, sr, c * 2, 2, (t) => {
        let sum = 0;
        for (let h = 1; h <= 6; h++) sum += Math.sin(2 * Math.PI * hz * h * t) / (h * h);
        return 0.08 * Math.min(1, t / 0.01, (2 - t) / 0.01) * sum;
      });
    }
  }
  const left = drums.map((v, i) => v + 0.7 * chords[i]!);
  const right = chords.map((v, i) => v + 0.7 * drums[i]!);
  return { sr, channels: [left, right] };
}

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
  beats?: { first: number; times: number[] };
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
  ])('on tempo, first beat and key: $name', async ({ audio }) => {
    const a = audio();
    const native = await analyzeNatively(await save('song.wav', a));
    expect(analyzeTempo(a.channels, a.sr)).toEqual(native.tempo);
    expect(detectKey(a.channels, a.sr)).toEqual(native.key);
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
    expect(stdout).toMatch(new RegExp(`^${good}: 128 BPM, first beat \\d\\.\\d{3} s, key Am \\(8A\\)\\n$`));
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
}, 60_000);
