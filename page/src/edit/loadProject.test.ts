import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { DesktopFile } from '../../desktop';
import { makeSource } from '../audio/sources';
import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { library } from '../audio/library';
import { defaultFx } from '../model/effects';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { newProjectState, replaceState, state } from '../model/project';
import { projectData, type SavedSource } from '../model/projectData';
import { session, setDirty } from '../model/session';
import type { Source } from '../model/source';
import { loadProject } from './loadProject';
import { type LocateSession } from './projectDialogs';
import { provideDialogAnswers } from './testing/dialogAnswers';
import { fakeDesktop } from './testing/fakeDesktop';

vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

memoryStorageForEachTest();

const TRACK = {
  id: 't1',
  name: 'Track 1',
  color: '#4fb3ff',
  volume: 1,
  pan: 0,
  mute: false,
  solo: false,
  fx: defaultFx(),
};

function saved(id: string, fields: Partial<SavedSource>): SavedSource {
  const name = fields.name ?? 'Intro.mp3';
  return {
    ...{ id, name, path: name, folder: null, size: null, lastModified: 1, serverPath: null },
    ...{ bpm: null, detectedBpm: null, firstBeat: null, detectedFirstBeat: null, markA: null, beatmatch: null },
    ...{ duration: 30, beatMap: null, key: null, stemOf: null, loopKind: null, absPath: null, projPath: null },
    ...fields,
  };
}

function documentOf(sources: SavedSource[], clips: Array<[id: string, sourceId: string, offset?: number]>, bpm = 120) {
  return {
    app: 'Kalvoren',
    version: 1,
    project: {
      bpm,
      tracks: [TRACK],
      clips: clips.map(([id, sourceId, offset = 0]) => ({
        id,
        trackId: 't1',
        sourceId,
        startBeat: 0,
        offset,
        length: 8,
        gain: 1,
      })),
    },
    sources,
  };
}

/** The source a clip plays. */
const heard = (clipId: string): Source => editor.sources.get(state.clips.find((clip) => clip.id === clipId)!.sourceId)!;

let toasts: string[];
let stopMessages: () => void;
let locate: (session: LocateSession) => Promise<void>;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fakeDesktop.reset();
  replaceState(newProjectState());
  resetEditor();
  library.libOrder = [];
  setDirty(false);
  toasts = [];
  stopMessages = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
  // "Open without them", unless a test points somewhere.
  locate = async () => {};
  provideDialogAnswers({
    locateMissing: (session) => locate(session),
  });
});

afterEach(() => {
  stopMessages();
  vi.restoreAllMocks();
});

describe('two songs of one name', () => {
  // The editor numbered the second "Intro.mp3" it met; the project saved both by those ids.
  const first = saved('Intro.mp3', { size: 100, bpm: 100, absPath: '/old/a/Intro.mp3' });
  const second = saved('Intro.mp3 (2)', { size: 200, bpm: 140, absPath: '/old/b/Intro.mp3' });
  const project = documentOf(
    [first, second],
    [
      ['c1', 'Intro.mp3'],
      ['c2', 'Intro.mp3 (2)'],
    ],
  );
  const known = (path: string, size: number) => makeSource(new DesktopFile(path, 'Intro.mp3', size, 1), 'Intro.mp3');

  const cases: Array<[string, () => void]> = [
    [
      'both where they were saved',
      () => {
        fakeDesktop.put('/old/a/Intro.mp3', 100);
        fakeDesktop.put('/old/b/Intro.mp3', 200);
      },
    ],
    [
      'the second where it was, the first moved and found by name and size, after the other copy',
      () => {
        fakeDesktop.put('/old/b/Intro.mp3', 200);
        fakeDesktop.put('/moved/x/Intro.mp3', 200);
        fakeDesktop.put('/moved/y/Intro.mp3', 100);
        fakeDesktop.picks.push({ dialog: 'pick_folder', answer: '/moved' });
        locate = (session) => session.searchFolder();
      },
    ],
    [
      'the first saved path now holding the other song, both moved into one folder',
      () => {
        fakeDesktop.put('/old/a/Intro.mp3', 200);
        fakeDesktop.put('/moved/x/Intro.mp3', 200);
        fakeDesktop.put('/moved/y/Intro.mp3', 100);
        fakeDesktop.picks.push({ dialog: 'pick_folder', answer: '/moved' });
        locate = (session) => session.searchFolder();
      },
    ],
    [
      'the second song already in the editor under the id the first was saved with',
      () => {
        known('/old/b/Intro.mp3', 200);
        fakeDesktop.put('/old/a/Intro.mp3', 100);
      },
    ],
  ];

  it.each(cases)('keep their own clips and timing: %s', async (_, arrange) => {
    arrange();
    await loadProject(project, 'Set', null);
    expect([heard('c1').size, heard('c1').bpm]).toEqual([100, 100]);
    expect([heard('c2').size, heard('c2').bpm]).toEqual([200, 140]);
    expect(heard('c1')).not.toBe(heard('c2'));
    expect(toasts.at(-1)).toBe('Opened "Set"');

    // Saved and opened again, each clip stays on its own file.
    const again = JSON.parse(JSON.stringify(projectData())) as unknown;
    await loadProject(again, 'Set', null);
    expect([heard('c1').size, heard('c2').size]).toEqual([100, 200]);
  });

  it('of one size each keep their own file when the editor knows only one of them', async () => {
    const project = documentOf(
      [
        saved('Intro.mp3', { size: 150, absPath: '/old/a/Intro.mp3' }),
        saved('Intro.mp3 (2)', { size: 150, absPath: '/old/b/Intro.mp3' }),
      ],
      [
        ['c1', 'Intro.mp3'],
        ['c2', 'Intro.mp3 (2)'],
      ],
    );
    fakeDesktop.put('/old/a/Intro.mp3', 150);
    fakeDesktop.put('/old/b/Intro.mp3', 150);
    known('/old/a/Intro.mp3', 150);
    await loadProject(project, 'Set', null);
    expect([heard('c1').file?.path, heard('c2').file?.path]).toEqual(['/old/a/Intro.mp3', '/old/b/Intro.mp3']);
  });

  it('stay apart while missing, and each takes its own clips back when its file turns up', async () => {
    const unrelated = known('/elsewhere/Intro.mp3', 300);
    await loadProject(project, 'Set', null);
    expect(toasts.at(-1)).toBe('Opened "Set" — 2 clips are missing audio');
    expect([heard('c1').missing, heard('c2').missing]).toEqual([true, true]);
    expect(new Set([unrelated.id, heard('c1').id, heard('c2').id]).size).toBe(3);
    // The library's own "Intro.mp3" stays what it was.
    expect(editor.sources.get(unrelated.id)).toBe(unrelated);

    // The second song's file turns up first (dropped on the editor, say).
    makeSource(new DesktopFile('/found/b/Intro.mp3', 'Intro.mp3', 200, 5), 'Intro.mp3');
    expect([heard('c1').missing, heard('c2').size, heard('c2').bpm]).toEqual([true, 200, 140]);
    makeSource(new DesktopFile('/found/a/Intro.mp3', 'Intro.mp3', 100, 5), 'Intro.mp3');
    expect([heard('c1').size, heard('c1').bpm]).toEqual([100, 100]);
  });
});

describe('stems saved before they shared one timing', () => {
  const STEMS = '/music/Song (4 stems)';
  const stem = (name: string, bpm: number, firstBeat: number) =>
    saved(`${STEMS}/${name}`, {
      name,
      path: name,
      size: 10,
      bpm,
      detectedBpm: bpm,
      firstBeat,
      absPath: `${STEMS}/${name}`,
    });

  it('line up with the stem measured first; clips at the old first beat move, the start tempo follows', async () => {
    const sources = [
      stem('drums.wav', 120, 0.5),
      stem('vocals.wav', 118, 0.3),
      // A voice converted from the vocals before such files were linked to their stems.
      saved('/music/voices/Vocals robot.wav', {
        name: 'Vocals robot.wav',
        size: 10,
        bpm: 118,
        firstBeat: 0.3,
        absPath: '/music/voices/Vocals robot.wav',
      }),
    ];
    for (const entry of sources) fakeDesktop.put(entry.absPath!, 10);
    const project = documentOf(
      sources,
      [
        ['c1', sources[0]!.id, 0.5],
        ['c2', sources[1]!.id, 0.3],
        ['c3', sources[1]!.id, 4],
        ['c4', sources[2]!.id, 0.3],
      ],
      118,
    );
    await loadProject(project, 'Stems', null);

    expect(state.clips.map((clip) => clip.offset)).toEqual([0.5, 0.5, 4, 0.5]);
    expect([heard('c2').bpm, heard('c4').bpm, heard('c4').stemOf]).toEqual([120, 120, STEMS]);
    expect(state.bpm).toBe(120);
    expect(toasts.at(-1)).toBe('Lined up 2 stems that were out of time with each other — save to keep it');
    expect(session.unsaved).toBe(true);
  });
});
