import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { PlanarAudio } from './decodedAudio';
import { addMediaSource, unwrittenMedia } from './mediaSources';
import { memoryStorageForEachTest } from './testing/memoryStorage';
import { saveProject } from '../edit/saveProject';
import { provideDialogAnswers } from '../edit/testing/dialogAnswers';
import { fakeDesktop, MEDIA_ROOT } from '../edit/testing/fakeDesktop';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { decodeProject } from '../model/projectFile';
import { session, setDirty } from '../model/session';

vi.mock('../../desktop', async (real) => ({
  ...(await real()),
  ...(await import('../edit/testing/fakeDesktop')).bridge,
}));
// Node has no audio decoder; the bytes written are what these tests look at.
vi.mock('./decoding', async (real) => ({
  ...(await real()),
  ensureDecoded: (src: { buffer: unknown }) => Promise.resolve(src.buffer),
}));

memoryStorageForEachTest();

const take = () => new PlanarAudio([new Float32Array(4800).fill(0.25), new Float32Array(4800)], 48000);
const BOUNCE = `${MEDIA_ROOT}/Bounces/Take.wav`;
const PROJECT = '/home/me/Sets/Set.kalvoren';
let toasts: string[];
let stop: () => void;

beforeEach(() => {
  fakeDesktop.reset();
  replaceState(newProjectState());
  resetEditor();
  state.tracks = [makeTrack()];
  Object.assign(session, {
    projectHandle: { desktop: true, path: PROJECT, name: 'Set.kalvoren' },
    projectCopyMedia: false,
  });
  setDirty(true);
  toasts = [];
  stop = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
  provideDialogAnswers();
});
afterEach(() => stop());

/** A bounce made from beat 5.5, placed as a clip so the project names it. */
async function bounce() {
  const src = await addMediaSource(take(), 'Bounces', 'Take', 5.5);
  state.clips.push({
    id: 'c1',
    trackId: state.tracks[0]!.id,
    sourceId: src.id,
    startBeat: 5.5,
    offset: 0,
    length: 0.1,
    gain: 1,
  });
  return src;
}

async function savedSource() {
  const doc = (await decodeProject(await fakeDesktop.readFile(PROJECT))) as {
    sources: [{ serverPath: string | null; absPath: string | null }];
  };
  return doc.sources[0];
}

describe('addMediaSource', () => {
  it('saves a 24-bit WAV and adds it as "{kind}/{file name}", beat-matched where it was made', async () => {
    const src = await bounce();
    const wav = fakeDesktop.files.get(BOUNCE)!.bytes;
    expect(new DataView(wav.buffer).getUint16(34, true)).toBe(24);
    expect([src.id, src.serverPath, src.bpm, src.firstBeat, src.beatmatch]).toEqual([
      'Bounces/Take.wav',
      BOUNCE,
      120,
      0.25,
      true,
    ]);
    expect(toasts).toEqual([]);
    const plain = await addMediaSource(take(), 'Recordings', 'Voice');
    expect([plain.bpm, plain.beatmatch]).toEqual([null, false]);
  });
});

describe('audio that could not be written', () => {
  it('says it is only in memory, and the project save writes it to its folder once that works', async () => {
    fakeDesktop.refuseSave.set(BOUNCE, 'Permission denied');
    const src = await bounce();
    expect(toasts).toEqual([
      '“Take.wav” could not be saved (Permission denied). It is only in memory: save the project to keep it.',
    ]);
    expect(src.serverPath).toBeUndefined();

    fakeDesktop.refuseSave.clear();
    expect(await saveProject()).toBe(true);
    expect(await savedSource()).toMatchObject({ serverPath: BOUNCE });
    expect([unwrittenMedia(), session.unsaved]).toEqual([[], false]);
  });

  it('is written beside the project when its folder still refuses', async () => {
    fakeDesktop.refuseSave.set(BOUNCE, 'Read-only file system');
    await bounce();
    expect(await saveProject()).toBe(true);
    expect(await savedSource()).toMatchObject({ absPath: '/home/me/Sets/Take.wav' });
    expect(fakeDesktop.files.has('/home/me/Sets/Take.wav')).toBe(true);
    expect([unwrittenMedia(), session.unsaved]).toEqual([[], false]);
  });

  it('when nowhere takes it, the save says so and the project stays unsaved', async () => {
    fakeDesktop.refuseSave.set(BOUNCE, 'Read-only file system');
    fakeDesktop.refuseSave.set('/home/me/Sets/Take.wav', 'Read-only file system');
    await bounce();
    toasts.length = 0;
    expect(await saveProject()).toBe(true);
    expect(toasts.at(-1)).toBe(
      '“Take.wav” could not be written, not even beside the project: it is only in memory, so the project stays unsaved',
    );
    expect([unwrittenMedia(), session.unsaved, editor.projectName]).toEqual([['Take.wav'], true, 'Set']);
  });
});
