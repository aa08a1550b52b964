import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { DesktopFile } from '../../desktop';
import { makeSource } from '../audio/sources';
import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { decodeProject } from '../model/projectFile';
import { session, setDirty } from '../model/session';
import { type MediaAnswer, type ReplaceAnswer } from './projectDialogs';
import { copyQuestion, newSongsQuestion, projectFolderFor, saveProject, songsNotInFolder } from './saveProject';
import { provideDialogAnswers } from './testing/dialogAnswers';
import { fakeDesktop } from './testing/fakeDesktop';

vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

memoryStorageForEachTest();

let toasts: string[];
let stopMessages: () => void;
let mediaAnswers: MediaAnswer[];
let replaceAnswers: ReplaceAnswer[];
let asked: string[];

/** A song on disk placed as a clip. */
function place(path: string, size: number): void {
  fakeDesktop.put(path, size);
  const src = makeSource(new DesktopFile(path, path.split('/').at(-1)!, size, 1), path.split('/').at(-1)!);
  state.clips.push({
    id: `c${state.clips.length + 1}`,
    trackId: state.tracks[0]!.id,
    sourceId: src.id,
    startBeat: 0,
    offset: 0,
    length: 4,
    gain: 1,
  });
}

beforeEach(() => {
  fakeDesktop.reset();
  replaceState(newProjectState());
  resetEditor();
  Object.assign(session, { projectHandle: null, projectCopyMedia: false });
  session.mediaDeclined.clear();
  state.tracks = [makeTrack()];
  setDirty(true);
  toasts = [];
  asked = [];
  mediaAnswers = [];
  replaceAnswers = [];
  stopMessages = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
  provideDialogAnswers({
    askMedia: async ({ title }) => {
      asked.push(title);
      return mediaAnswers.shift()!;
    },
    askReplace: async (names) => {
      asked.push(`replace ${names.join(', ')}`);
      return replaceAnswers.shift()!;
    },
  });
});

afterEach(() => {
  stopMessages();
});

describe('saving into a new project folder', () => {
  const cases: Array<[ReplaceAnswer, string | null]> = [
    ['replace', '/home/me/Desktop/My Mix/My Mix.kalvoren'],
    ['keep', '/home/me/Desktop/My Mix/My Mix (2).kalvoren'],
    ['cancel', null],
  ];

  it.each(cases)('asks before overwriting a project file there: %s', async (answer, savedAs) => {
    place('/home/me/Music/Intro.mp3', 100);
    // Another mix already made this folder; a numbered copy of it is there too.
    fakeDesktop.put('/home/me/Desktop/My Mix/My Mix.kalvoren', 7);
    fakeDesktop.put('/home/me/Desktop/My Mix/My Mix (1).kalvoren', 7);
    fakeDesktop.picks.push({ dialog: 'pick_save_path', answer: '/home/me/Desktop/My Mix.kalvoren' });
    mediaAnswers.push('copy');
    replaceAnswers.push(answer);

    expect(await saveProject()).toBe(savedAs !== null);
    expect(asked).toEqual(['Save the songs with the project?', 'replace My Mix.kalvoren']);
    if (savedAs === null) {
      expect(fakeDesktop.files.get('/home/me/Desktop/My Mix/My Mix.kalvoren')!.bytes.byteLength).toBe(7);
      expect(session.unsaved).toBe(true);
      return;
    }
    const document = (await decodeProject(await fakeDesktop.readFile(savedAs))) as { sources: [{ projPath: string }] };
    expect(document.sources[0].projPath).toBe('Intro.mp3');
    expect(session.projectHandle?.path).toBe(savedAs);
    expect(session.unsaved).toBe(false);
  });
});

describe('saving', () => {
  it('keeps the project unsaved and says why when the file cannot be written', async () => {
    fakeDesktop.picks.push({ dialog: 'pick_save_path', answer: '/ro/Set.kalvoren' });
    fakeDesktop.refuseSave.set('/ro/Set.kalvoren', 'Could not save /ro/Set.kalvoren: Permission denied');
    expect(await saveProject()).toBe(false);
    expect(toasts).toEqual(['Could not save: Could not save /ro/Set.kalvoren: Permission denied']);
    expect([session.unsaved, session.projectHandle, editor.projectName]).toEqual([true, null, 'Untitled']);
  });

  it('saves with the songs it could copy and says, last, how many it could not', async () => {
    place('/home/me/Music/Intro.mp3', 100);
    place('/home/me/Music/Outro.mp3', 100);
    fakeDesktop.files.delete('/home/me/Music/Outro.mp3');
    fakeDesktop.picks.push({ dialog: 'pick_save_path', answer: '/home/me/Sets/Set.kalvoren' });
    mediaAnswers.push('copy');
    expect(await saveProject()).toBe(true);
    expect(toasts).toEqual([
      'Saved "Set" with 1 song in its folder (/home/me/Sets/Set)',
      "1 song couldn't be copied (missing or not on disk)",
    ]);
    expect(fakeDesktop.files.has('/home/me/Sets/Set/Intro.mp3')).toBe(true);
  });

  it('counts a same-size file of the same name in the folder as the copy, and a song in the folder itself', async () => {
    place('/home/me/Music/Intro.mp3', 100);
    place('/home/me/Music/Verse.mp3', 100);
    place('/home/me/Music/Bridge.mp3', 100);
    place('/home/me/Set/Chorus.mp3', 100);
    fakeDesktop.put('/home/me/Set/Intro.mp3', 100);
    fakeDesktop.put('/home/me/Set/Verse.mp3', 99);
    expect((await songsNotInFolder('/home/me/Set')).map((src) => src.name)).toEqual(['Verse.mp3', 'Bridge.mp3']);
  });
});

describe('the questions about the songs', () => {
  it.each([
    ['/home/me/Desktop/My Mix.kalvoren', '/home/me/Desktop/My Mix'],
    ['/home/me/Desktop/my mix/My Mix.KALVOREN', '/home/me/Desktop/my mix'],
    ['C:\\Users\\me\\Desktop\\My Mix.kalvoren', 'C:\\Users\\me\\Desktop\\My Mix'],
  ])('keep the project chosen at %s in %s', (chosen, folder) => {
    expect(projectFolderFor(chosen)).toBe(folder);
  });

  it('count the song files', () => {
    expect(copyQuestion(1, '/x/Set').text).toContain(
      'copies of its 1 song file (including ones on muted tracks) in it: /x/Set.',
    );
    expect(copyQuestion(3, '/x/Set').text).toContain('copies of its 3 song files (including');
  });

  it.each([
    [
      ['Intro.mp3'],
      'Add the new song to the project folder?',
      "This song isn't in the project folder yet: “Intro”. Copy it into /x/Set?",
      'Add it to the folder',
    ],
    [
      ['a.mp3', 'b.wav', 'c.mp3', 'd.mp3', 'e.mp3', 'f.mp3', 'g.mp3', 'h.mp3'],
      'Add the 8 new songs to the project folder?',
      "These songs aren't in the project folder yet: “a”, “b”, “c”, “d”, “e”, “f” and 2 more. Copy them into /x/Set?",
      'Add them to the folder',
    ],
  ])('name the new songs %j', (names, title, text, yes) => {
    expect(newSongsQuestion(names, '/x/Set')).toEqual({ title, text, yes, no: 'No, just save' });
  });
});
