import { beforeEach, describe, expect, it } from 'vitest';

import { resetEditor } from './editor';
import { clipEnvelope, envAt, envPoints } from './fades';
import { newProjectState, replaceState, state, type Clip } from './project';

// With no known source a clip maps at the project tempo: at 60 BPM one second is one beat.
function clip(id: string, startBeat: number, beats: number, fields: Partial<Clip> = {}): Clip {
  return { id, trackId: 't1', sourceId: 'none', startBeat, offset: 0, length: beats, gain: 1, ...fields };
}

beforeEach(() => {
  replaceState({ ...newProjectState(), bpm: 60 });
  resetEditor();
});

describe('clipEnvelope', () => {
  it('crossfades two overlapping clips on a track with smooth automatic fades', () => {
    const a = clip('a', 0, 8);
    const b = clip('b', 6, 8);
    state.clips = [a, b];
    expect(clipEnvelope(a)).toMatchObject({ len: 8, fi: 0, fo: 2, outCurve: 'smooth', autoOut: true, autoIn: false });
    expect(clipEnvelope(b)).toMatchObject({ len: 8, fi: 2, fo: 0, inCurve: 'smooth', autoIn: true, autoOut: false });
  });

  it('keeps a longer manual fade and its shape over the automatic one', () => {
    const a = clip('a', 0, 8, { fadeOut: 3, fadeOutCurve: 'slow' });
    state.clips = [a, clip('b', 6, 8)];
    expect(clipEnvelope(a)).toMatchObject({ fo: 3, outCurve: 'slow', autoOut: false });
  });

  it('makes no crossfade for a clip that covers this one, starts on its beat, or lies on another track', () => {
    const c = clip('c', 4, 4);
    const cases: Array<[string, Clip]> = [
      ['covering', clip('o', 2, 10)],
      ['same start', clip('o', 4, 2)],
      ['inside', clip('o', 5, 2)],
      ['other track', { ...clip('o', 2, 4), trackId: 't2' }],
    ];
    for (const [what, other] of cases) {
      state.clips = [c, other];
      expect(clipEnvelope(c), what).toMatchObject({ fi: 0, fo: 0, autoIn: false, autoOut: false });
    }
  });

  it('lets the fade-in win where fades would overlap, and never outgrows the clip', () => {
    const cases: Array<[string, Partial<Clip>, number, number]> = [
      ['6 in, 6 out on 8 beats', { fadeIn: 6, fadeOut: 6 }, 6, 2],
      ['in longer than the clip', { fadeIn: 12, fadeOut: 1 }, 8, 0],
      ['negative fades', { fadeIn: -2, fadeOut: -1 }, 0, 0],
    ];
    for (const [what, fades, fi, fo] of cases) {
      state.clips = [clip('c', 0, 8, fades)];
      expect(clipEnvelope(state.clips[0]!), what).toMatchObject({ fi, fo });
    }
  });

  it('takes linear for absent shapes', () => {
    state.clips = [clip('c', 0, 8, { fadeIn: 2, fadeOut: 2 })];
    expect(clipEnvelope(state.clips[0]!)).toMatchObject({ inCurve: 'linear', outCurve: 'linear' });
  });
});

describe('envAt and envPoints', () => {
  const c = clip('c', 4, 8, { fadeIn: 2, fadeOut: 4, fadeOutCurve: 'slow' });

  it('follows the fade shapes inside the clip and stays at 1 between them', () => {
    state.clips = [c];
    const env = clipEnvelope(c);
    const cases: Array<[number, number]> = [
      [3, 0],
      [4, 0],
      [5, 0.5],
      [6, 1],
      [7.5, 1],
      [10, 0.125],
      [12, 0],
      [13, 0],
    ];
    for (const [beat, gain] of cases) expect(envAt(c, env, beat), `beat ${beat}`).toBeCloseTo(gain, 12);
  });

  it('lists fade steps and gain points strictly inside the range, in order', () => {
    const shaped = {
      ...c,
      gainPts: [
        { r: 3, v: 0.5 },
        { r: 0.5, v: 1 },
      ],
    };
    state.clips = [shaped];
    const env = clipEnvelope(shaped);
    const all = envPoints(shaped, env, -Infinity, Infinity);
    expect(all).toHaveLength(24 + 24 + 2);
    expect(all).toEqual([...all].sort((x, y) => x - y));
    expect(all[0]).toBeCloseTo(4 + 2 / 24, 12);
    expect(all).toContain(7);
    expect(envPoints(shaped, env, 4.5, 8)).toEqual(all.filter((b) => b > 4.5 && b < 8));
    expect(envPoints(shaped, env, 6, 7)).toEqual([]);
  });
});
