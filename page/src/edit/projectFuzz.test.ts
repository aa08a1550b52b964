// Random and damaged input never escapes the project reader as anything but "not a project", and
// never leaves a partial project or a time that is not a number.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { clipLenBeats } from '../model/clipTiming';
import { clipEnvelope } from '../model/fades';
import { editor, resetEditor } from '../model/editor';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { checkProjectDocument } from '../model/projectDocument';
import { decodeProject, encodeProject, ProjectFileError } from '../model/projectFile';
import { beatToSec, secToBeat, tempoSegs } from '../model/tempoMap';
import { snapshotText } from '../model/snapshot';
import { snapshot } from './editPath';
import { loadProject } from './loadProject';
import { provideDialogAnswers } from './testing/dialogAnswers';
import { fakeDesktop } from './testing/fakeDesktop';
import { random } from './testing/random';

vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

memoryStorageForEachTest();

const KEYS = [
  ...['bpm', 'beatsPerBar', 'tracks', 'clips', 'tempos', 'markers', 'master', 'sources', 'view'],
  ...['id', 'trackId', 'sourceId', 'startBeat', 'offset', 'length', 'gain', 'gainPts', 'panPts', 'fadeIn'],
  ...['fadeOut', 'fadeInCurve', 'pitch', 'group', 'beat', 'ramp', 'name', 'fx', 'env', 'height', 'r', 'v'],
  ...['t', 'beatMap', 'firstBeat', 'duration', 'size', 'path', 'folder', 'absPath', 'projPath', 'loop'],
  ...['volume', 'echo', 'time', 'pxPerBeat', 'key', 'pc', 'mode', 'beatmatch'],
];
const NUMBERS = [0, -0, 1, -1, 0.5, 4, 40, 120, 300, 301, 1e-320, 1e308, -1e308, 2 ** 53, Infinity, -Infinity, NaN];

/** A JSON value biased towards project-shaped records, with every kind of wrong value in them. */
function jsonValue(next: () => number, depth: number): unknown {
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const roll = next();
  if (depth <= 0 || roll < 0.35) {
    const kind = pick(['number', 'number', 'text', 'id', 'bool', 'null']);
    if (kind === 'number') return next() < 0.5 ? pick(NUMBERS) : (next() - 0.3) * 10 ** Math.floor(next() * 12);
    if (kind === 'text') return pick(['', 'a.wav', '../x', 'sharp', 'beat', 'major', 'volume', '\u0000']);
    if (kind === 'id') return pick(['t1', 't2', 'c1', 'c2', 'g9', 'tm4', 'a.wav']);
    return kind === 'bool' ? next() < 0.5 : null;
  }
  if (roll < 0.6) return Array.from({ length: Math.floor(next() * 5) }, () => jsonValue(next, depth - 1));
  const record: Record<string, unknown> = {};
  for (let i = Math.floor(next() * 8); i > 0; i--) record[pick(KEYS)] = jsonValue(next, depth - 1);
  return record;
}

/**
 * A project document whose records start plausible (extreme but often valid numbers) and have
 * about one field in five replaced by a random value, plus random fields of their own.
 */
function randomProject(next: () => number): Record<string, unknown> {
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const number = () => (next() < 0.3 ? pick(NUMBERS) : (next() - 0.2) * 10 ** Math.floor(next() * 10));
  const tempo = () => (next() < 0.7 ? 40 + next() * 260 : number());
  const record = (base: Record<string, unknown>) => {
    const out: Record<string, unknown> = { ...(jsonValue(next, 2) as object) };
    for (const [key, value] of Object.entries(base)) out[key] = next() < 0.2 ? jsonValue(next, 2) : value;
    return out;
  };
  const list = (make: (i: number) => unknown) => Array.from({ length: Math.floor(next() * 5) }, (_, i) => make(i));
  const anchors = () => list((i) => ({ t: i * number(), beat: i * number() }));
  return {
    app: 'Kalvoren',
    project: record({
      bpm: tempo(),
      beatsPerBar: pick([4, 3, 0, 7.5, 64, 65]),
      tracks: list((i) => record({ id: `t${i}`, volume: number(), height: number(), env: { volume: anchors() } })),
      clips: list((i) =>
        record({
          id: `c${i}`,
          trackId: `t${i % 2}`,
          sourceId: pick(['a.wav', 'b.wav', 'gone.wav']),
          startBeat: number(),
          offset: number(),
          length: number(),
          gain: number(),
          fadeIn: number(),
          fadeOut: number(),
          gainPts: [{ r: number(), v: number() }],
          group: `g${i}`,
        }),
      ),
      tempos: list((i) => record({ id: `tm${i}`, beat: number(), bpm: tempo(), ramp: next() < 0.5 })),
      markers: list((i) => record({ id: `m${i}`, beat: number() })),
    }),
    view: record({ pxPerBeat: number(), playhead: number(), loop: { start: number(), end: number() } }),
    sources: list((i) =>
      record({
        id: pick(['a.wav', 'b.wav']),
        name: `${i}.wav`,
        bpm: pick([null, 0, tempo(), number()]),
        firstBeat: number(),
        beatMap: next() < 0.5 ? null : anchors(),
        duration: number(),
      }),
    ),
  };
}

/** Every time the editor works out from the project is a number. */
function expectTimesAreNumbers(): void {
  // The last segment runs on for ever; every other one has a length.
  for (const [i, seg] of tempoSegs().entries()) {
    const numbers = [seg.beat, seg.bpm, seg.bpm1, seg.sec, ...(i < tempoSegs().length - 1 ? [seg.len] : [])];
    expect(numbers.every(Number.isFinite), JSON.stringify([seg, state.bpm, state.tempos])).toBe(true);
  }
  for (const clip of state.clips) {
    const times = [clip.startBeat, clip.offset, clip.length, clipLenBeats(clip), beatToSec(clip.startBeat)];
    const envelope = clipEnvelope(clip);
    times.push(envelope.fi, envelope.fo, secToBeat(beatToSec(clip.startBeat + clipLenBeats(clip))));
    expect(times.every(Number.isFinite), JSON.stringify(clip)).toBe(true);
    expect(state.tracks.some((track) => track.id === clip.trackId)).toBe(true);
  }
  for (const marker of [...state.tempos, ...state.markers]) expect(Number.isFinite(marker.beat)).toBe(true);
  expect(
    [editor.playhead, editor.scrollX, editor.pxPerBeat, editor.loop.start, editor.loop.end].every(Number.isFinite),
  ).toBe(true);
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fakeDesktop.reset();
  replaceState(newProjectState());
  resetEditor();
  state.tracks = [makeTrack()];
  provideDialogAnswers();
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function decoded(bytes: Uint8Array<ArrayBuffer>): Promise<unknown> {
  try {
    return await decodeProject(bytes);
  } catch (error) {
    expect(error).toBeInstanceOf(ProjectFileError);
    return undefined;
  }
}

describe('reading damaged and random files', () => {
  it('fails only with "not a project" on random bytes and on cuts of a real file', async () => {
    const next = random(1);
    for (let i = 0; i < 300; i++) {
      const bytes = new Uint8Array(Math.floor(next() * 80)).map(() => Math.floor(next() * 256));
      // Half of them with the container's header in front.
      if (i % 2) bytes.set([...new TextEncoder().encode('KALVOREN'), 1, 1].slice(0, bytes.length));
      await decoded(bytes);
    }
    const whole = await encodeProject(randomProject(random(2)));
    // Every cut through the header and the first blocks, then every 13th byte.
    for (let cut = 0; cut < whole.length; cut += cut < 64 ? 1 : 13) await decoded(whole.slice(0, cut));
  });

  it('loads random project documents whole, with every time a number', async () => {
    const next = random(3);
    for (let i = 0; i < 400; i++) {
      const document = JSON.parse(JSON.stringify(randomProject(next)).replaceAll('null', '1e999')) as unknown;
      // Checking alone, then loading, which must take whatever checking let through.
      expect(checkProjectDocument(document)).not.toBeNull();
      await loadProject(document, 'Fuzz', null);
      expectTimesAreNumbers();
    }
  });

  it('changes nothing when a random document is not a project', async () => {
    const next = random(4);
    state.clips = [
      { id: 'c1', trackId: state.tracks[0]!.id, sourceId: 'a.wav', startBeat: 2, offset: 0, length: 3, gain: 1 },
    ];
    const before = snapshotText(snapshot());
    for (let i = 0; i < 200; i++) {
      const document = i % 2 ? { ...randomProject(next), app: jsonValue(next, 1) } : jsonValue(next, 4);
      if (checkProjectDocument(document)) continue;
      await expect(loadProject(document, 'Fuzz', null)).rejects.toBeInstanceOf(ProjectFileError);
    }
    expect(snapshotText(snapshot())).toBe(before);
    expect(editor.projectName).toBe('Untitled');
  });
});
