import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from './editor';
import { makeTempoMarker, makeTrack, newProjectState, replaceState, state } from './project';
import { projectData } from './projectData';
import { checkProjectDocument, type CheckedDocument } from './projectDocument';
import type { Source } from './source';

type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

/** A project with every kind of record and every optional field, saved and read back as text. */
function richProject(): Json {
  const a = makeTrack();
  a.env = { volume: [{ beat: 0, v: 0.5 }], filter: [{ beat: 4, v: -0.2 }] };
  a.envShow = 'volume';
  a.height = 200;
  a.mute = true;
  const b = makeTrack();
  b.envShow = null;
  b.voice = true;
  b.takeOf = a.id;
  state.tracks = [a, b];
  state.bpm = 128.37;
  state.beatsPerBar = 3;
  state.tempos = [makeTempoMarker(16, 90, true), makeTempoMarker(32, 140)];
  state.markers = [{ id: 'm7', beat: 8, name: 'Drop' }];
  state.master = { volume: 0.8, limiter: false };
  editor.sources.set('Music/a.mp3', {
    id: 'Music/a.mp3',
    name: 'a.mp3',
    path: 'a.mp3',
    folder: 'Music',
    size: 10,
    bpm: 124,
    beatmatch: true,
    beatMap: [
      { t: 0.1, beat: 0 },
      { t: 0.6, beat: 1 },
    ],
    key: { pc: 2, mode: 'major' },
  } as unknown as Source);
  state.clips = [
    { id: 'c1', trackId: a.id, sourceId: 'Music/a.mp3', startBeat: 0, offset: 0.25, length: 12.5, gain: 1 },
    {
      id: 'c2',
      trackId: b.id,
      sourceId: 'Music/a.mp3',
      startBeat: -2,
      offset: 0,
      length: 3,
      gain: 2,
      gainPts: [
        { r: 0, v: 1 },
        { r: 2, v: 0.25 },
      ],
      pan: 0.3,
      panPts: [{ r: 1, v: -1 }],
      fadeIn: 1,
      fadeOut: 0.5,
      fadeInCurve: 'slow',
      fadeOutCurve: 'sharp',
      pitch: -7,
      reverse: true,
      group: 'g9',
    },
  ];
  editor.pxPerBeat = 48;
  editor.loop = { on: true, start: 4, end: 12 };
  editor.snapMode = 'half';
  editor.metronomeOn = true;
  return JSON.parse(JSON.stringify(projectData())) as Json;
}

describe('reading a project document', () => {
  it('gives back the saved project exactly, with nothing to repair', () => {
    const saved = richProject();
    const checked = checkProjectDocument(saved)!;
    expect(checked.repairs).toBe(0);
    expect(checked.project).toEqual({ ...state });
    expect(checked.view).toEqual(saved.view);
    expect(checked.sources).toEqual(saved.sources);
  });

  it.each([
    ['no app', { project: {} }],
    ['another app', { app: 'Audacity', project: {} }],
    ['no project', { app: 'Kalvoren' }],
    ['a project that is a list', { app: 'Kalvoren', project: [] }],
    ['a document that is a list', [{ app: 'Kalvoren', project: {} }]],
    ['a number', 7],
  ])('is not a project with %s', (_, document) => {
    expect(checkProjectDocument(document)).toBeNull();
  });

  it('fills in what an older or minimal file leaves out, without calling it damage', () => {
    const checked = checkProjectDocument({ app: 'Kalvoren', project: { bpm: 0, tracks: [{ id: 't1' }] } })!;
    expect(checked.repairs).toBe(0);
    expect(checked.project).toMatchObject({ bpm: 120, beatsPerBar: 4, clips: [], tempos: [], markers: [] });
    expect(checked.project.master).toEqual({ volume: 1, limiter: true });
    expect(checked.project.tracks[0]).toMatchObject({ name: 'Track 1', volume: 1, pan: 0, mute: false });
    expect(checked.project.tracks[0]!.fx.vocal).toEqual({ preset: 'off', amount: 1 });
    expect(checked.view).toEqual({ scrollX: 0, scrollY: 0, playhead: 0, metronomeOn: false, loop: {} });
    expect(checked.sources).toEqual([]);
  });

  // Each row damages a saved project one way; the read project is whole, the damage repaired and counted.
  const damage: Array<[string, (doc: Json) => void, (checked: CheckedDocument) => void]> = [
    [
      'a tempo marker outside 40–300 BPM is dropped',
      (doc) => (doc.project.tempos[0].bpm = 1000),
      ({ project }) => expect(project.tempos.map((m) => m.bpm)).toEqual([140]),
    ],
    [
      'a tempo marker without a number is dropped',
      (doc) => (doc.project.tempos[1].bpm = '140'),
      ({ project }) => expect(project.tempos.map((m) => m.bpm)).toEqual([90]),
    ],
    [
      'a start tempo outside 40–300 becomes 120',
      (doc) => (doc.project.bpm = 4000),
      ({ project }) => expect(project.bpm).toBe(120),
    ],
    [
      'a beat map that does not step forward is no beat map',
      (doc) => (doc.sources[0].beatMap[1].t = 0.1),
      ({ sources }) => expect(sources[0]!.beatMap).toBeNull(),
    ],
    [
      'a clip of negative length is dropped',
      (doc) => (doc.project.clips[0].length = -4),
      ({ project }) => expect(project.clips.map((c) => c.id)).toEqual(['c2']),
    ],
    [
      'a clip of no length is dropped',
      (doc) => (doc.project.clips[1].length = 0),
      ({ project }) => expect(project.clips.map((c) => c.id)).toEqual(['c1']),
    ],
    [
      'a clip at no beat is dropped',
      (doc) => delete doc.project.clips[0].startBeat,
      ({ project }) => expect(project.clips.map((c) => c.id)).toEqual(['c2']),
    ],
    [
      'a negative offset becomes 0',
      (doc) => (doc.project.clips[0].offset = -3),
      ({ project }) => expect(project.clips[0]!.offset).toBe(0),
    ],
    [
      'a track without an id is dropped with its clips',
      (doc) => delete doc.project.tracks[0].id,
      ({ project }) => {
        expect(project.tracks).toHaveLength(1);
        expect(project.clips.map((c) => c.id)).toEqual(['c2']);
      },
    ],
    [
      'a second clip with the same id is dropped',
      (doc) => (doc.project.clips[1].id = 'c1'),
      ({ project }) => expect(project.clips).toHaveLength(1),
    ],
    [
      'beats per bar of 0 become 4',
      (doc) => (doc.project.beatsPerBar = 0),
      ({ project }) => expect(project.beatsPerBar).toBe(4),
    ],
    [
      "a song's tempo outside 20–400 becomes unknown",
      (doc) => (doc.sources[0].bpm = 1e-5),
      ({ sources }) => expect(sources[0]!.bpm).toBeNull(),
    ],
    [
      'a copy name that leads out of the project folder is no copy',
      (doc) => (doc.sources[0].projPath = '../../.bashrc'),
      ({ sources }) => expect(sources[0]!.projPath).toBeNull(),
    ],
    [
      'a copy name with a folder part is no copy',
      (doc) => (doc.sources[0].projPath = 'sub\\a.mp3'),
      ({ sources }) => expect(sources[0]!.projPath).toBeNull(),
    ],
    [
      'a zoom below nothing keeps the current zoom, an unknown snap mode the current mode',
      (doc) => Object.assign(doc.view, { pxPerBeat: -5, snapMode: 'triplet' }),
      ({ view }) => {
        expect(view.pxPerBeat).toBeUndefined();
        expect(view.snapMode).toBeUndefined();
      },
    ],
    [
      'an echo time that is no number takes the default',
      (doc) => (doc.project.tracks[0].fx.echo.time = 'long'),
      ({ project }) => expect(project.tracks[0]!.fx.echo.time).toBe(0.75),
    ],
    [
      'an unknown fade shape and an automation line of another parameter are dropped',
      (doc) => {
        doc.project.clips[1].fadeInCurve = 'wobbly';
        doc.project.tracks[0].env.tempo = [{ beat: 0, v: 1 }];
      },
      ({ project }) => {
        expect(project.clips[1]!.fadeInCurve).toBeUndefined();
        expect(Object.keys(project.tracks[0]!.env!)).toEqual(['volume', 'filter']);
      },
    ],
    [
      'a song list that is no list holds no songs',
      (doc) => (doc.sources = { a: 1 }),
      ({ sources }) => expect(sources).toEqual([]),
    ],
  ];

  it.each(damage)('repairs damage: %s', (_, spoil, expectations) => {
    const saved = richProject();
    spoil(saved);
    const checked = checkProjectDocument(saved)!;
    expect(checked.repairs).toBeGreaterThan(0);
    expectations(checked);
  });

  it('turns numbers too large for a double (JSON 1e999) into defaults, and settles ones next to 0 at 0', () => {
    const text = JSON.stringify(richProject())
      .replace('"bpm":128.37', '"bpm":1e999')
      .replace('"startBeat":0,', '"startBeat":-1e999,')
      .replace('"scrollX":0', '"scrollX":1e999')
      // A ramp over 1e-320 beats would divide by it.
      .replace('"beat":16', '"beat":1e-320');
    const checked = checkProjectDocument(JSON.parse(text))!;
    expect(checked.project.tempos[0]).toMatchObject({ beat: 0, ramp: true });
    expect(checked.project.bpm).toBe(120);
    expect(checked.project.clips.map((c) => c.id)).toEqual(['c2']);
    expect(checked.view.scrollX).toBe(0);
    expect(checked.repairs).toBe(3);
  });
});
