import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from './editor';
import { makeTrack, newProjectState, replaceState, state, type Clip } from './project';
import { projectData, SAVED_SRC_FIELDS } from './projectData';
import { session } from './session';
import type { Source } from './source';

function song(id: string, fields: Partial<Source> = {}): Source {
  const src = {
    id,
    name: id.split('/').at(-1),
    path: id,
    folder: null,
    size: 1000,
    lastModified: 1_700_000_000_000,
    file: null,
    duration: 30,
    bpm: 120,
    beatmatch: true,
    ...fields,
  } as unknown as Source;
  editor.sources.set(id, src);
  return src;
}

function clip(id: string, sourceId: string, fields: Partial<Clip> = {}): Clip {
  return { id, trackId: state.tracks[0]!.id, sourceId, startBeat: 0, offset: 0, length: 4, gain: 1, ...fields };
}

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  session.projectCopyMedia = false;
  state.tracks = [makeTrack()];
});

describe('the project document', () => {
  it('lists each used song once, in the order the clips first use it, and leaves out unknown ids', () => {
    song('Music/a.mp3');
    song('Music/b.mp3');
    song('Music/unused.mp3');
    state.clips = [
      clip('c1', 'Music/b.mp3'),
      clip('c2', 'Music/a.mp3'),
      clip('c3', 'gone.wav'),
      clip('c4', 'Music/b.mp3'),
      clip('c5', 'Music/b.mp3'),
    ];
    expect(projectData().sources.map((entry) => entry.id)).toEqual(['Music/b.mp3', 'Music/a.mp3']);
  });

  it('writes a clip without optional fields with exactly its seven keys, and the others in their order when present', () => {
    song('a.wav');
    // Made in another order than the file's, as code that adds fields later does.
    const full = { group: 'g9', ...clip('c2', 'a.wav'), reverse: true, pan: -0.5, gainPts: [{ v: 0.5, r: 1 }] };
    state.clips = [clip('c1', 'a.wav'), full];
    const [plain, rich] = projectData().project.clips;
    expect(Object.keys(plain!)).toEqual(['id', 'trackId', 'sourceId', 'startBeat', 'offset', 'length', 'gain']);
    expect(Object.keys(rich!).slice(7)).toEqual(['gainPts', 'pan', 'reverse', 'group']);
    expect(Object.keys(rich!.gainPts![0]!)).toEqual(['r', 'v']);
  });

  it('writes the document, tracks and view key by key; a null field as null, an absent one not at all', () => {
    const track = state.tracks[0]!;
    track.envShow = null;
    track.height = 160;
    const data = projectData();
    expect(Object.keys(data)).toEqual(['app', 'version', 'savedAt', 'copyMedia', 'project', 'view', 'sources']);
    expect(data.app).toBe('Kalvoren');
    expect(data.savedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Object.keys(data.project)).toEqual(['bpm', 'beatsPerBar', 'tracks', 'clips', 'tempos', 'markers', 'master']);
    const saved = data.project.tracks[0]!;
    expect(Object.keys(saved)).toEqual([
      'id',
      'name',
      'color',
      'volume',
      'pan',
      'mute',
      'solo',
      'fx',
      'envShow',
      'height',
    ]);
    expect(saved.envShow).toBeNull();
    expect(Object.keys(data.view)).toEqual([
      'pxPerBeat',
      'scrollX',
      'scrollY',
      'playhead',
      'loop',
      'snapMode',
      'stretchMode',
      'metronomeOn',
      'metronomeVol',
    ]);
  });

  it('writes every song field, null where the song has no value, and where the file is on disk', () => {
    const picked = song('Intro.mp3', {
      file: { path: '/music/Intro.mp3' } as Source['file'],
      serverPath: '/stems/Intro/vocals.wav',
      absPath: '/old/Intro.mp3',
      beatMap: [
        { t: 0.5, beat: 0 },
        { t: 1, beat: 1 },
      ],
      key: { pc: 9, mode: 'minor' },
    });
    song('vocals.wav', { serverPath: '/stems/Intro/vocals.wav', absPath: '/old/vocals.wav' });
    song('lost.wav', { absPath: '/old/lost.wav' });
    song('dropped.wav');
    state.clips = ['Intro.mp3', 'vocals.wav', 'lost.wav', 'dropped.wav'].map((id, i) => clip(`c${i}`, id));
    const [first, stem, lost, dropped] = projectData(new Map([[picked.id, 'Intro (2).mp3']])).sources;
    expect(Object.keys(first!)).toEqual(['id', ...SAVED_SRC_FIELDS, 'absPath', 'projPath']);
    expect(first).toMatchObject({
      absPath: '/music/Intro.mp3',
      projPath: 'Intro (2).mp3',
      key: { pc: 9, mode: 'minor' },
    });
    expect(first!.beatMap).toEqual([
      { t: 0.5, beat: 0 },
      { t: 1, beat: 1 },
    ]);
    expect(stem).toMatchObject({ absPath: '/stems/Intro/vocals.wav', firstBeat: null, projPath: null });
    expect(lost!.absPath).toBe('/old/lost.wav');
    expect(dropped).toMatchObject({
      absPath: null,
      detectedBpm: null,
      markA: null,
      key: null,
      stemOf: null,
      loopKind: null,
    });
  });
});
