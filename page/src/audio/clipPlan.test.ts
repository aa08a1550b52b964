import { beforeEach, describe, expect, it } from 'vitest';

import { planClip, XFADE, type ParamLine, type PiecePlan, type RangeTiming } from './clipPlan';
import { PlanarAudio } from './decodedAudio';
import { newSourceRecord } from './sourceRecord';
import { editor, resetEditor } from '../model/editor';
import { makeTempoMarker, makeTrack, newProjectState, replaceState, state, type Clip } from '../model/project';
import type { Source } from '../model/source';
import { currentTempoMap } from '../model/tempoMap';

const SR = 1000;

/** A decoded file of `seconds` at `bpm` (null: not beat-matched). */
function song(id: string, seconds: number, bpm: number | null): Source & { buffer: PlanarAudio } {
  const file = { name: id, size: 0, lastModified: 0, arrayBuffer: async () => new ArrayBuffer(0) };
  const src = newSourceRecord(id, file, id, null);
  src.bpm = bpm;
  src.firstBeat = 0;
  const buffer = new PlanarAudio([new Float32Array(seconds * SR)], SR);
  src.buffer = buffer;
  src.duration = seconds;
  editor.sources.set(id, src);
  return src as Source & { buffer: PlanarAudio };
}

function clip(src: Source, fields: Partial<Clip>): Clip {
  const c: Clip = {
    id: `c${state.clips.length}`,
    trackId: state.tracks[0]!.id,
    sourceId: src.id,
    startBeat: 0,
    offset: 0,
    length: src.duration!,
    gain: 1,
    ...fields,
  };
  state.clips.push(c);
  return c;
}

/** Beats a … b scheduled to start at output time `when`, the clock at `now`. */
function timing(a: number, when: number, now = 0): RangeTiming {
  const tempo = currentTempoMap();
  return {
    timeOf: (beat) => when + tempo.beatToSec(beat) - tempo.beatToSec(a),
    afterSec: (beat, s) => tempo.secToBeat(tempo.beatToSec(beat) + s),
    now,
  };
}

function expectLine(actual: ParamLine, expected: Array<[number, number]>): void {
  expect(actual.length, JSON.stringify(actual)).toBe(expected.length);
  actual.forEach(([t, v], i) => {
    expect(t, `time of event ${i}`).toBeCloseTo(expected[i]![0], 9);
    expect(v, `value of event ${i}`).toBeCloseTo(expected[i]![1], 9);
  });
}

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  state.tracks = [makeTrack()];
});

describe('a clip over a range', () => {
  it('plays its window once, ramping 3 ms from and to silence at its ends', () => {
    // 120 BPM: beat 2 is second 1; the file is not beat-matched, so it plays as recorded.
    const src = song('loop.wav', 4, null);
    const c = clip(src, { startBeat: 2, offset: 0.5, length: 1, gain: 0.8 });
    const plan = planClip(c, src, 0, 16, timing(0, 10), 'pitch')!;
    expect(plan.pan).toBeNull();
    expect(plan.pieces).toHaveLength(1);
    const [piece] = plan.pieces as [PiecePlan];
    expect(piece).toMatchObject({ audio: src.buffer, playbackRate: 1, start: 11, offset: 0.5 });
    expect(piece.stop).toBeCloseTo(12.005, 9);
    expectLine(piece.gain, [
      [11, 0],
      [11.003, 0.8],
      [11.997, 0.8],
      [12, 0],
    ]);
  });

  it('follows fades and gain points between the end ramps, and starts mid-clip where the range starts', () => {
    const src = song('pad.wav', 4, null);
    // Beats 0 … 8; a linear fade-in over the first 2 beats, and a gain line of one point at beat
    // 4, which holds the whole clip at half.
    const c = clip(src, { fadeIn: 2, gainPts: [{ r: 4, v: 0.5 }] });
    const plan = planClip(c, src, 1, 8, timing(1, 0), 'pitch')!;
    const [piece] = plan.pieces as [PiecePlan];
    // From beat 1 (half-way up the fade, at output time 0), the file from its second 0.5.
    expect(piece.offset).toBeCloseTo(0.5, 9);
    expect(piece.gain[0]).toEqual([0, 0]);
    // The fade-in's steps of 1/12 beat from beat 1 + 4 ms on, times the line; then the point.
    const steps = piece.gain.slice(2, -2);
    expect(steps.map(([, v]) => v).slice(0, 3)).toEqual([
      expect.closeTo(13 / 48, 9),
      expect.closeTo(14 / 48, 9),
      expect.closeTo(15 / 48, 9),
    ]);
    expect(steps.at(-1)).toEqual([expect.closeTo(1.5, 9), expect.closeTo(0.5, 9)]);
  });

  it('joins the pieces on each side of a tempo change with a 10 ms linear crossfade', () => {
    // 120 BPM, 60 from beat 4: a beat-matched 120 BPM file runs at 1, then at 0.5.
    state.tempos = [makeTempoMarker(4, 60)];
    const src = song('song.wav', 8, 120);
    const c = clip(src, {});
    const plan = planClip(c, src, 0, 6, timing(0, 0), 'resample')!;
    const [first, second] = plan.pieces as [PiecePlan, PiecePlan];
    expect(plan.pieces).toHaveLength(2);
    expect(first).toMatchObject({ playbackRate: 1, start: 0, offset: 0 });
    expectLine(first.gain, [
      [0, 0],
      [0.003, 1],
      [2 - XFADE, 1],
      [2 + XFADE, 0],
    ]);
    // The second starts half the crossfade early, that much earlier in the file at its speed.
    expect(second.playbackRate).toBeCloseTo(0.5, 12);
    expect(second.start).toBeCloseTo(2 - XFADE, 12);
    expect(second.offset).toBeCloseTo(2 - XFADE * 0.5, 12);
    expectLine(second.gain, [
      [2 - XFADE, 0],
      [2 + XFADE, 1],
      [3.997, 1],
      [4, 0],
    ]);
  });

  it('keeps the end ramps inside pieces shorter than 6 ms, and starts a late piece at once', () => {
    const src = song('hit.wav', 1, null);
    const c = clip(src, { length: 0.004 });
    const [piece] = planClip(c, src, 0, 4, timing(0, 5, 5.001), 'pitch')!.pieces as [PiecePlan];
    expectLine(piece.gain, [
      [5, 0],
      [5.002, 1],
      [5.002, 1],
      [5.004, 0],
    ]);
    // Due at 5, scheduled with the clock at 5.001: it starts now, from its own start.
    expect(piece.start).toBe(5.001);
    expect(piece.offset).toBe(0);
  });

  it('plays a finished stretched copy at the pitch ratio, else the file resampled', () => {
    // A 100 BPM file at 120: it runs at 1.2; with a pitch of +12 its copy is stretched by 0.6.
    const src = song('slow.wav', 10, 100);
    const c = clip(src, { offset: 1.2, pitch: 12 });
    const resampled = planClip(c, src, 2, 4, timing(2, 0), 'pitch')!.pieces[0]!;
    expect(resampled.audio).toBe(src.buffer);
    expect(resampled.playbackRate).toBeCloseTo(1.2, 12);
    // Beat 2 is file second 1.2 + 2 × 0.6.
    expect(resampled.offset).toBeCloseTo(2.4, 12);

    const copy = new PlanarAudio([new Float32Array(20 * SR)], SR);
    src.stretches.set('0.6000', { buffer: copy, start: 0 });
    const stretched = planClip(c, src, 2, 4, timing(2, 0), 'pitch')!.pieces[0]!;
    expect(stretched.audio).toBe(copy);
    expect(stretched.playbackRate).toBe(2);
    expect(stretched.offset).toBeCloseTo(2.4 / 0.6, 12);
  });

  it('plays a reversed window backwards from its end at the matching speed, pitch ignored', () => {
    const src = song('rev.wav', 10, 60);
    // At 120 BPM a 60 BPM file runs at 2: beats 0 … 2 hold its seconds 3 … 5, heard from 5 back to 3.
    const c = clip(src, { offset: 3, length: 2, reverse: true, pitch: 7 });
    const [piece] = planClip(c, src, 1, 4, timing(1, 0), 'pitch')!.pieces as [PiecePlan];
    expect(piece.playbackRate).toBeCloseTo(2, 12);
    // From beat 1: the window's second 4 going back, which the reversed copy holds at 10 − 4.
    expect(piece.offset).toBeCloseTo(6, 12);
    expect(piece.audio).toBe(src.reversed);
    expect(src.reversed!.length).toBe(src.buffer.length);
  });

  it('pans along its pan line from where the range starts to where it ends', () => {
    const src = song('pan.wav', 4, null);
    const c = clip(src, {
      panPts: [
        { r: 0, v: -1 },
        { r: 2, v: 1 },
        { r: 6, v: 0 },
      ],
    });
    const plan = planClip(c, src, 1, 4, timing(1, 0), 'pitch')!;
    expectLine(plan.pan!, [
      [0, 0],
      [0.5, 1],
      [1.5, 0.5],
    ]);
    expect(planClip(clip(src, { pan: 0.3 }), src, 0, 8, timing(0, 0), 'pitch')!.pan).toEqual([
      [0, 0.3],
      [4, 0.3],
    ]);
  });

  it('has nothing to play outside the range', () => {
    const src = song('out.wav', 1, null);
    const c = clip(src, { startBeat: 4 });
    expect(planClip(c, src, 0, 4, timing(0, 0), 'pitch')).toBeNull();
    expect(planClip(c, src, 6, 9, timing(6, 0), 'pitch')).toBeNull();
  });
});
