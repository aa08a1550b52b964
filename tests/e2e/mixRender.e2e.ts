// The offline render of the mix in the running editor, and the mix written as WAV, AIFF and MP3
// files that ffprobe and ffmpeg read back.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, test } from './host';
import { fx, setProject, SR, type ProjectSpec } from './mixProject';

test.beforeEach(async ({ page, host }) => {
  await page.goto(host.url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
});

const tone: ProjectSpec['songs'][number] = { id: 'tone.wav', seconds: 4, bpm: null, signal: 'sine', level: 0.5 };

test('a render lasts its range and the effects’ tail, and one frame more', async ({ page }) => {
  // [what, beats a … b, tempo changes, the track's effects, seconds]
  const cases = [
    ['four beats at 120 BPM', 0, 4, [], fx(), 2],
    ['across a tempo change to 60 BPM at beat 4', 2, 6, [[4, 60]], fx(), 3],
    ['an empty range with a 0.3 s reverb', 0, 0, [], fx({ reverb: { on: true, size: 0.3, mix: 0.3 } }), 0.4],
    ['an end before the start', 4, 2, [], fx(), 0],
    // Repeats until 60 dB down: ln 0.001 / ln 0.5 ≈ 9.97, each 0.75 beats (0.375 s) apart.
    [
      'an echo of 3/4 beat fed back by half',
      0,
      4,
      [],
      fx({ echo: { on: true, time: 0.75, feedback: 0.5, mix: 0.35 } }),
      2 + ((Math.log(0.001) / Math.log(0.5) + 1) * 0.75 * 60) / 120,
    ],
  ] as const;
  for (const [what, a, b, tempos, effects, seconds] of cases) {
    await setProject(page, {
      tempos: tempos.map(([beat, bpm]) => [beat, bpm] as const),
      songs: [tone],
      tracks: [{ fx: effects }],
      clips: [{ sourceId: tone.id }],
    });
    const frames = await page.evaluate(
      async ({ a, b, sr }) => (await globalThis.wavelorn.playback.renderMix(sr, a, b)).length,
      { a, b, sr: SR },
    );
    expect(frames, what).toBe(Math.ceil(seconds * SR) + 1);
  }
});

test('waits for the stretched copies in the making, so a beat-matched clip renders at its own pitch', async ({
  page,
}) => {
  // A 1 kHz tone of a 120 BPM file in a 60 BPM project: resampled it would sound at 500 Hz.
  await setProject(page, {
    bpm: 60,
    songs: [{ ...tone, bpm: 120, freq: 1000 }],
    tracks: [{}],
    clips: [{ sourceId: tone.id }],
  });
  const rendered = await page.evaluate(async (sr) => {
    const w = globalThis.wavelorn;
    const src = w.editor.sources.get('tone.wav')!;
    w.requestStretch(src);
    const pendingBefore = w.stretchPendingFor(src);
    const progress: { fraction: number; pending: boolean }[] = [];
    const buffer = await w.playback.renderMix(sr, 0, 2, (fraction) =>
      progress.push({ fraction, pending: w.stretchPendingFor(src) }),
    );
    // The tone's frequency over the middle second, by its rising zero crossings.
    const left = buffer.getChannelData(0);
    const rises: number[] = [];
    for (let i = sr / 2 + 1; i < (3 * sr) / 2; i++) if (left[i - 1]! < 0 && left[i]! >= 0) rises.push(i);
    const hz = ((rises.length - 1) * sr) / (rises.at(-1)! - rises[0]!);
    return { pendingBefore, progress, hz, copies: [...src.stretches.keys()] };
  }, SR);

  expect(rendered.pendingBefore).toBe(true);
  expect(rendered.copies).toEqual(['0.5000']);
  expect(rendered.hz).toBeCloseTo(1000, 0);
  // Progress starts once the copy is there, rises and ends at 1.
  const fractions = rendered.progress.map((p) => p.fraction);
  expect(rendered.progress.every((p) => !p.pending)).toBe(true);
  expect(fractions[0]).toBe(0);
  expect(fractions.at(-1)).toBe(1);
  expect(fractions.length).toBeGreaterThan(10);
  expect(fractions).toEqual([...fractions].sort((x, y) => x - y));
});

interface Written {
  readonly format: 'wav' | 'aiff' | 'mp3';
  readonly sr: number;
  /** Bits of WAV or AIFF, kbit/s of MP3. */
  readonly setting: number;
}

test('the mix written as WAV, AIFF and MP3 reads back with its rate, channels, length and level', async ({ page }) => {
  // A 440 Hz tone at 0.25 on both sides of the file, panned hard left: the mix has the tone at
  // 0.5 on the left (its two sides added) and silence on the right, for 2 s.
  await setProject(page, {
    songs: [{ ...tone, freq: 440, level: 0.25 }],
    tracks: [{ pan: -1 }],
    clips: [{ sourceId: tone.id }],
  });
  const files: Written[] = [
    { format: 'wav', sr: 48000, setting: 16 },
    { format: 'aiff', sr: 44100, setting: 24 },
    { format: 'mp3', sr: 44100, setting: 192 },
  ];
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-mix-export-'));
  try {
    for (const file of files) {
      const base64 = await page.evaluate(async ({ format, sr, setting }) => {
        const w = globalThis.wavelorn;
        const mix = await w.playback.renderMix(sr, 0, 4);
        const chs = [mix.getChannelData(0), mix.getChannelData(1)];
        const { encodeWav, encodeAiff, encodeMp3Async } = w.writers;
        const bytes =
          format === 'wav'
            ? encodeWav(chs, sr, setting as 16)
            : format === 'aiff'
              ? encodeAiff(chs, sr, setting as 24)
              : await encodeMp3Async(chs, sr, setting);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(text);
      }, file);
      const where = path.join(folder, `mix.${file.format}`);
      fs.writeFileSync(where, Buffer.from(base64, 'base64'));

      const stream = JSON.parse(
        execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', where], { encoding: 'utf8' }),
      ).streams[0];
      const codec = { wav: 'pcm_s16le', aiff: 'pcm_s24be', mp3: 'mp3' }[file.format];
      expect(
        { codec: stream.codec_name, rate: Number(stream.sample_rate), channels: stream.channels },
        file.format,
      ).toEqual({ codec, rate: file.sr, channels: 2 });

      const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', where, '-f', 'f32le', '-ac', '2', '-'], {
        maxBuffer: 64 << 20,
      });
      const samples = new Float32Array(raw.buffer, raw.byteOffset, raw.byteLength / 4);
      const frames = samples.length / 2;
      const rendered = 2 * file.sr + 1;
      if (file.format === 'mp3') {
        // The encoder's delay and the last frame's padding come on top; no tag says how much.
        expect(frames, 'mp3 frames').toBeGreaterThanOrEqual(rendered);
        expect(frames, 'mp3 frames').toBeLessThan(rendered + 3 * 1152);
      } else {
        expect(frames, `${file.format} frames`).toBe(rendered);
      }
      const rms = [0, 1].map((side) => {
        let sum = 0;
        for (let i = Math.floor(file.sr / 2); i < Math.floor((3 * file.sr) / 2); i++)
          sum += samples[2 * i + side]! ** 2;
        return Math.sqrt(sum / file.sr);
      });
      if (file.format === 'mp3') {
        // A lossy side gives up a little of the tone: here about 0.3 dB.
        expect(rms[0]! / (0.5 / Math.SQRT2), 'mp3 left').toBeGreaterThan(0.94);
        expect(rms[0]! / (0.5 / Math.SQRT2), 'mp3 left').toBeLessThan(1.02);
      } else {
        expect(rms[0], `${file.format} left`).toBeCloseTo(0.5 / Math.SQRT2, 3);
      }
      expect(rms[1], `${file.format} right`).toBeLessThan(1e-3);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
