// The mix as the editor renders it offline, through the graph that live playback builds: every
// result below is sample data of a real Web Audio render in the running editor.
import { expect, test } from './host';
import { at, fx, peak, render, setProject, SR, type ProjectSpec } from './mixProject';

test.beforeEach(async ({ page, host }) => {
  await page.goto(host.url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
});

/** Every frame of `data` in from … to is within `tolerance` of `value`. */
function expectLevel(data: number[], from: number, to: number, value: number, tolerance = 1e-3): void {
  for (let i = from; i < to; i++) {
    if (Math.abs(data[i]! - value) > tolerance) {
      throw new Error(`frame ${i} (${(i / SR).toFixed(4)} s) is ${data[i]}, not ${value} ± ${tolerance}`);
    }
  }
}

/** The frequency of a steady tone in frames from … to, by its rising zero crossings. */
function frequency(data: number[], from: number, to: number): number {
  const rises: number[] = [];
  for (let i = from + 1; i < to; i++) if (data[i - 1]! < 0 && data[i]! >= 0) rises.push(i);
  return ((rises.length - 1) * SR) / (rises.at(-1)! - rises[0]!);
}

test.describe('clips in the mix', () => {
  test('a beat-matched clip across a tempo marker plays as two pieces joined by a 10 ms linear crossfade', async ({
    page,
  }) => {
    // 120 BPM, 60 from beat 4: the join is at 2 s. The file plays itself at its own speed before
    // the marker (level 0.5) and its finished half-speed copy after it (level 0.2).
    await setProject(page, {
      tempos: [[4, 60]],
      songs: [{ id: 'song.wav', seconds: 8, bpm: 120, signal: 'dc', level: 0.5, copies: { '0.5000': 0.2 } }],
      tracks: [{}],
      clips: [{ sourceId: 'song.wav' }],
    });
    const { left, right } = await render(page, 0, 6);
    expect(left.length).toBe(at(4) + 1);
    const join = at(2);
    expectLevel(left, at(0.003), join - 241, 0.5);
    expectLevel(left, join + 241, at(3.997), 0.2);
    // Straight across the 10 ms: 0.5 → 0.2.
    for (const ms of [-4, -2.5, 0, 2.5, 4]) {
      const expected = 0.35 - (0.3 * ms) / 10;
      expect(left[join + at(ms / 1000)], `${ms} ms from the join`).toBeCloseTo(expected, 2);
    }
    // The 3 ms ramps from and to silence at the range's ends.
    expect(left[0]).toBeCloseTo(0, 3);
    expect(left[at(0.0015)]).toBeCloseTo(0.25, 2);
    expect(left[at(4 - 0.0015)]).toBeCloseTo(0.1, 2);
    expect(left[at(4)]).toBeCloseTo(0, 3);
    expect(right).toEqual(left);
  });

  test('a piece shorter than 6 ms ramps up and down within itself', async ({ page }) => {
    await setProject(page, {
      songs: [{ id: 'tick.wav', seconds: 1, bpm: null, signal: 'dc', level: 0.5 }],
      tracks: [{}],
      clips: [{ sourceId: 'tick.wav', startBeat: 1, length: 0.004 }],
    });
    const { left } = await render(page, 0, 2);
    const start = at(0.5);
    expect(peak(left, 0, start)).toBe(0);
    expect(left[start + at(0.001)]).toBeCloseTo(0.25, 2);
    expect(left[start + at(0.002)]).toBeCloseTo(0.5, 2);
    expect(left[start + at(0.003)]).toBeCloseTo(0.25, 2);
    expect(peak(left, start + at(0.0041))).toBeLessThan(1e-3);
  });

  test('a beat-matched clip whose stretched copy is not ready plays resampled, pitch following speed', async ({
    page,
  }) => {
    // A 1 kHz tone in a 120 BPM file; from beat 4 the project runs at 60, the file at half speed.
    await setProject(page, {
      tempos: [[4, 60]],
      songs: [{ id: 'tone.wav', seconds: 8, bpm: 120, signal: 'sine', level: 0.5, freq: 1000 }],
      tracks: [{}],
      clips: [{ sourceId: 'tone.wav' }],
    });
    const { left } = await render(page, 0, 6);
    expect(frequency(left, at(0.5), at(1.9))).toBeCloseTo(1000, 0);
    expect(frequency(left, at(2.1), at(3.9))).toBeCloseTo(500, 0);
  });

  test('a reversed clip plays its window backwards at the matching speed, its pitch setting ignored', async ({
    page,
  }) => {
    // A file whose samples are 0.1 × their second; 60 BPM at 120: its window 3 … 5 s takes 1 s.
    await setProject(page, {
      songs: [{ id: 'rise.wav', seconds: 10, bpm: 60, signal: 'ramp', level: 0.1 }],
      tracks: [{}],
      clips: [{ sourceId: 'rise.wav', offset: 3, length: 2, reverse: true, pitch: 5 }],
    });
    const { left } = await render(page, 0, 4);
    for (const t of [0.1, 0.25, 0.5, 0.75, 0.9]) {
      // Heard at output second t: file second 5 − 2t.
      expect(left[at(t)], `at ${t} s`).toBeCloseTo(0.1 * (5 - 2 * t), 3);
    }
    expect(peak(left, at(1.001))).toBe(0);
  });
});

test.describe('tracks in the mix', () => {
  const threeTracks = (tracks: ProjectSpec['tracks']): ProjectSpec => ({
    songs: [
      { id: 'a.wav', seconds: 1, bpm: null, signal: 'dc', level: 0.1 },
      { id: 'b.wav', seconds: 1, bpm: null, signal: 'dc', level: 0.2 },
      { id: 'c.wav', seconds: 1, bpm: null, signal: 'dc', level: 0.4 },
    ],
    tracks,
    clips: [
      { sourceId: 'a.wav', track: 1 },
      { sourceId: 'b.wav', track: 2 },
      { sourceId: 'c.wav', track: 3 },
    ],
  });

  test('solo silences every other track whatever its mute; soloed and muted is silent', async ({ page }) => {
    const cases: Array<[string, ProjectSpec['tracks'], number]> = [
      ['all heard', [{}, {}, {}], 0.7],
      ['one muted', [{}, { mute: true }, {}], 0.5],
      ['a solo wins over no mute', [{ solo: true }, {}, {}], 0.1],
      ['soloed and muted is silent', [{ solo: true }, { mute: false }, { solo: true, mute: true }], 0.1],
      ['the fader scales', [{ volume: 0.5 }, { mute: true }, { mute: true }], 0.05],
    ];
    for (const [what, tracks, level] of cases) {
      await setProject(page, threeTracks(tracks));
      const { left } = await render(page, 0, 2);
      expect(left[at(0.5)], what).toBeCloseTo(level, 4);
    }
  });

  test('a pan line makes the pan knob inaudible until the line is removed', async ({ page }) => {
    const spec = (env: NonNullable<ProjectSpec['tracks'][number]['env']>): ProjectSpec => ({
      songs: [{ id: 'a.wav', seconds: 1, bpm: null, signal: 'dc', level: 0.25 }],
      tracks: [{ pan: -1, env }],
      clips: [{ sourceId: 'a.wav' }],
    });
    await setProject(page, spec({ pan: [{ beat: 8, v: 1 }] }));
    let { left, right } = await render(page, 0, 2);
    // Fully right, as the line says: both sides in the right channel.
    expect(left[at(0.5)]).toBeCloseTo(0, 4);
    expect(right[at(0.5)]).toBeCloseTo(0.5, 4);
    await setProject(page, spec({}));
    ({ left, right } = await render(page, 0, 2));
    expect(left[at(0.5)]).toBeCloseTo(0.5, 4);
    expect(right[at(0.5)]).toBeCloseTo(0, 4);
  });

  test('the limiter keeps a hot mix under its ceiling; without it the mix passes as it is', async ({ page }) => {
    const hot: ProjectSpec = {
      songs: [{ id: 'hot.wav', seconds: 1, bpm: null, signal: 'sine', level: 1, freq: 440 }],
      tracks: [{ volume: 2 }],
      clips: [{ sourceId: 'hot.wav' }],
    };
    await setProject(page, { ...hot, limiter: true });
    expect(peak((await render(page, 0, 2)).left)).toBeLessThanOrEqual(0.98 + 1e-6);
    await setProject(page, { ...hot, limiter: false, masterVolume: 0.5 });
    expect(peak((await render(page, 0, 2)).left)).toBeCloseTo(1, 2);
  });
});

test.describe('track effects', () => {
  test('a vocal preset at amount 0 only saturates: a full-scale tone peaks at about 0.76', async ({ page }) => {
    await setProject(page, {
      songs: [{ id: 'vox.wav', seconds: 1, bpm: null, signal: 'sine', level: 1, freq: 1000 }],
      tracks: [{ fx: fx({ vocal: { preset: 'pop', amount: 0 } }) }],
      clips: [{ sourceId: 'vox.wav' }],
    });
    const { left } = await render(page, 0, 2);
    expect(peak(left, at(0.1), at(0.9))).toBeCloseTo(Math.tanh(1), 2);
  });

  test('a 0.3 s reverb at 48000 Hz answers after 576 samples and rings for 14400', async ({ page }) => {
    await setProject(page, {
      songs: [{ id: 'click.wav', seconds: 1, bpm: null, signal: 'click', level: 1, at: 0.01 }],
      tracks: [{ fx: fx({ reverb: { on: true, size: 0.3, mix: 1 } }) }],
      clips: [{ sourceId: 'click.wav' }],
    });
    const { left } = await render(page, 0, 2);
    // The render holds the room's tail: 1 s and size + 0.1 s.
    expect(left.length).toBe(at(1.4) + 1);
    const click = at(0.01);
    expect(left[click]).toBeCloseTo(1, 3);
    expect(peak(left, click + 1, click + 576)).toBeLessThan(1e-6);
    expect(peak(left, click + 576, click + 700)).toBeGreaterThan(1e-3);
    expect(peak(left, click + 576 + 14000, click + 576 + 14400)).toBeGreaterThan(1e-6);
    expect(peak(left, click + 576 + 14400 + 128)).toBeLessThan(1e-6);
  });
});

test.describe('automation lines in the mix', () => {
  const withEnv = (env: NonNullable<ProjectSpec['tracks'][number]['env']>, fields = {}): ProjectSpec => ({
    songs: [{ id: 'a.wav', seconds: 8, bpm: null, signal: 'dc', level: 0.8 }],
    tracks: [{ env, ...fields }],
    clips: [{ sourceId: 'a.wav' }],
  });

  test('a single volume point holds for the whole song, and multiplies with the fader', async ({ page }) => {
    await setProject(page, withEnv({ volume: [{ beat: 8, v: 0.5 }] }, { volume: 0.5 }));
    const { left } = await render(page, 0, 4);
    expectLevel(left, at(0.01), at(1.99), 0.2);
  });

  test('a line starts at its value where playback starts, not at its first point', async ({ page }) => {
    await setProject(
      page,
      withEnv({
        volume: [
          { beat: 4, v: 0 },
          { beat: 8, v: 1 },
        ],
      }),
    );
    const { left } = await render(page, 6, 8);
    // Beat 6 is half-way up the line; the range takes 1 s.
    expect(left[at(0.01)]).toBeCloseTo(0.8 * (0.5 + 0.01 / 2), 3);
    expect(left[at(0.5)]).toBeCloseTo(0.8 * 0.75, 3);
    expect(left[at(0.99)]).toBeCloseTo(0.8 * 0.995, 3);
  });

  test('an echo line on a track with its echo off changes nothing', async ({ page }) => {
    const spec = (env: NonNullable<ProjectSpec['tracks'][number]['env']>): ProjectSpec => ({
      songs: [{ id: 'click.wav', seconds: 1, bpm: null, signal: 'click', level: 1, at: 0.01 }],
      tracks: [{ env }],
      clips: [{ sourceId: 'click.wav' }],
    });
    await setProject(page, spec({ echo: [{ beat: 0, v: 1 }] }));
    const withLine = await render(page, 0, 4);
    await setProject(page, spec({}));
    expect(withLine).toEqual(await render(page, 0, 4));
  });

  test('a filter line sweeps the DJ filter: a 5 kHz tone opens up as the line rises to 0', async ({ page }) => {
    await setProject(page, {
      songs: [{ id: 'tone.wav', seconds: 4, bpm: null, signal: 'sine', level: 0.5, freq: 5000 }],
      tracks: [
        {
          env: {
            filter: [
              { beat: 0, v: -1 },
              { beat: 4, v: 0 },
            ],
          },
        },
      ],
      clips: [{ sourceId: 'tone.wav' }],
    });
    const { left } = await render(page, 0, 6);
    // The low-pass at beat 1 (−0.75) sits near 130 Hz, at beat 2 (−0.5) at 750 Hz, at beat 3.8
    // near 17 kHz; past beat 4 the filter is open.
    const levels = [0.5, 1, 1.9, 2.5].map((t) => peak(left, at(t), at(t + 0.05)));
    expect(levels[0]).toBeLessThan(1e-3);
    expect(levels[1]).toBeGreaterThan(levels[0]!);
    expect(levels[1]).toBeLessThan(0.05);
    expect(levels[2]).toBeGreaterThan(0.25);
    expect(levels[3]).toBeCloseTo(0.5, 2);
  });
});
