import { beforeEach, describe, expect, it } from 'vitest';

import { clipSrcAt } from './clipTiming';
import { editor, resetEditor } from './editor';
import { makeTempoMarker, newProjectState, replaceState, state, type Clip } from './project';
import type { Source } from './source';
import {
  clipCuts,
  clipPieceAt,
  neededJobs,
  PIECE_PAD,
  pieceJob,
  rampPieces,
  type StretchJob,
  type StretchSource,
} from './stretchPlan';

/** A decoded song of a minute: only what the plan reads. */
function song(fields: Partial<Source> = {}): StretchSource {
  const src = { id: 'song.wav', bpm: 100, firstBeat: 0, beatmatch: true, duration: 60, buffer: {}, ...fields };
  editor.sources.set(src.id, src as Source);
  return src as StretchSource;
}

let clipCount = 0;
function place(startBeat: number, fields: Partial<Clip> = {}): Clip {
  const clip: Clip = {
    id: `c${++clipCount}`,
    trackId: 't1',
    sourceId: 'song.wav',
    startBeat,
    offset: 0,
    length: 12,
    gain: 1,
    ...fields,
  };
  state.clips.push(clip);
  return clip;
}

const jobsOf = (src: StretchSource) => [...neededJobs(src).values()];
const lengths = (pieces: ReadonlyArray<{ gs: number; ge: number }>) => pieces.map(({ gs, ge }) => ge - gs);

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

describe('the speed of a clip at a steady tempo', () => {
  it.each([
    ['a hair from the file tempo', { bpm: 120 / 1.00005 }, {}, null],
    ['at the file tempo', { bpm: 120 }, {}, null],
    ['faster than the file', { bpm: 96 }, {}, { key: '1.2500', rate: 1.25 }],
    ['pitched an octave up at the file tempo', { bpm: 120 }, { pitch: 12 }, { key: '0.5000', rate: 0.5 }],
    ['not beat-matched', { beatmatch: false }, {}, null],
    ['not beat-matched, pitched down', { beatmatch: false }, { pitch: -12 }, { key: '2.0000', rate: 2 }],
  ] as const)('%s: %j', (_, fields, clipFields, whole) => {
    const src = song(fields);
    place(0, clipFields);
    expect(jobsOf(src)).toEqual(whole ? [{ ...whole, start: 0, end: Infinity }] : []);
  });
});

describe('clips of one song', () => {
  it('share one whole-file copy per steady tempo', () => {
    const src = song();
    place(0);
    place(40, { offset: 3 });
    expect(jobsOf(src).map((job) => job.key)).toEqual(['1.2000']);
    state.tempos = [makeTempoMarker(64, 90)];
    place(80);
    expect(jobsOf(src).map((job) => job.key)).toEqual(['1.2000', '0.9000']);
  });

  it('need nothing while the song is not decoded, when reversed, or in vinyl mode unless pitched', () => {
    const src = song({ buffer: null });
    place(0);
    expect(jobsOf(src)).toEqual([]);

    const decoded = song();
    state.clips[0]!.reverse = true;
    expect(jobsOf(decoded)).toEqual([]);

    place(20);
    place(40, { pitch: 3 });
    editor.stretchMode = 'resample';
    expect(jobsOf(decoded).map((job) => job.key)).toEqual([(1.2 / 2 ** (3 / 12)).toFixed(4)]);
  });
});

describe('a gradual tempo change', () => {
  beforeEach(() => {
    state.bpm = 100;
    state.tempos = [makeTempoMarker(8, 140, true)];
  });

  it('is cut into half a beat, seven beats and half a beat', () => {
    expect(lengths(rampPieces(0, 8))).toEqual([0.5, 1, 1, 1, 1, 1, 1, 1, 0.5]);
    // Only the pieces that overlap the span asked for.
    expect(rampPieces(2.2, 3.1)).toEqual([
      { gs: 1.5, ge: 2.5 },
      { gs: 2.5, ge: 3.5 },
    ]);
  });

  it('plays a beat-matched clip from one padded copy per piece, and a whole-file copy after it', () => {
    const src = song({ bpm: 140 * 0.8 });
    const c = place(0, { length: 20 });
    const cuts = clipCuts(c);
    expect(cuts).toHaveLength(11);
    expect(cuts.slice(0, 10)).toEqual([0, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8]);

    const jobs = jobsOf(src);
    const pieces = jobs.filter((job) => job.end !== Infinity);
    expect(pieces).toHaveLength(9);
    expect(jobs.filter((job) => job.end === Infinity)).toEqual([
      { key: '1.2500', rate: 1.25, start: 0, end: Infinity },
    ]);
    const third = { gs: 1.5, ge: 2.5 };
    const start = clipSrcAt(c, third.gs) - PIECE_PAD;
    expect(pieces[2]).toMatchObject({ key: `${pieces[2]!.rate.toFixed(4)}@${start.toFixed(3)}`, start });
    expect(pieces[2]!.end).toBeCloseTo(clipSrcAt(c, third.ge) + PIECE_PAD, 12);
    // The tempo rises through the change, so each piece plays faster than the one before.
    const rates = pieces.map((job) => job.rate);
    expect(rates).toEqual([...rates].sort((a, b) => a - b));
  });

  it('makes no cuts in a clip that is not beat-matched', () => {
    song({ beatmatch: false });
    const c = place(0);
    expect(clipCuts(c)).toHaveLength(2);
  });
});

describe('a file whose tempo drifts', () => {
  it('has a copy of its own for the span between each pair of anchors, kept within the file', () => {
    const src = song({
      bpm: 100,
      duration: 5,
      beatMap: [
        { t: 0, beat: 0 },
        { t: 2.5, beat: 4 },
        { t: 6, beat: 9 },
      ],
    });
    // The last anchor lies past the clip's end, at 4 + 2.5 s × 5 / 3.5 s beats.
    const c = place(0, { length: 5 });
    const end = 4 + 2.5 / 0.7;
    expect(clipCuts(c)).toEqual([0, 4, expect.closeTo(end, 12)]);
    const jobs: StretchJob[] = jobsOf(src);
    expect(jobs.map(({ start, end }) => [start, end])).toEqual([
      [0, 2.5 + PIECE_PAD],
      [2.5 - PIECE_PAD, 5],
    ]);
    // 2.5 s of the file in 4 beats at 120; 2.5 s in the rest.
    expect(jobs.map((job) => job.rate)).toEqual(
      [1.25, 2.5 / (((end - 4) * 60) / 120)].map((r) => expect.closeTo(r, 12)),
    );
  });
});

describe('the piece around a beat', () => {
  it('is the same for every beat in it; a cut belongs to the piece it starts; past the end, the last', () => {
    const cuts = [0, 0.5, 1.5, 2.5];
    const c = place(0);
    expect([0, 0.25, 0.4999].map((b) => clipPieceAt(c, b, cuts))).toEqual(Array(3).fill({ gs: 0, ge: 0.5 }));
    expect(clipPieceAt(c, 0.5, cuts)).toEqual({ gs: 0.5, ge: 1.5 });
    expect(clipPieceAt(c, 99, cuts)).toEqual({ gs: 1.5, ge: 2.5 });
  });

  it('of a piece at an unusable speed needs no copy', () => {
    const src = song();
    const c = place(0);
    expect(pieceJob(src, c, { gs: 3, ge: 3 })).toBeNull();
  });
});
