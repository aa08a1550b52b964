import { beforeEach, describe, expect, it, vi } from 'vitest';

import { bounce, bounceName, bounceRange } from './bounce';
import { PlanarAudio } from '../audio/decodedAudio';
import { unwrittenMedia } from '../audio/mediaSources';
import { renderClips } from '../audio/offlineRender';
import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { snapshot, undo, undoDepth } from '../edit/editPath';
import { saveProject } from '../edit/saveProject';
import { provideDialogAnswers } from '../edit/testing/dialogAnswers';
import { fakeDesktop, MEDIA_ROOT } from '../edit/testing/fakeDesktop';
import { clipAt, freshProject, ids, messages, select, statuses } from '../edit/testing/project';
import { editor } from '../model/editor';
import { state } from '../model/project';
import { session } from '../model/session';
import { snapshotText } from '../model/snapshot';

vi.mock('../../desktop', async (real) => ({
  ...(await real()),
  ...(await import('../edit/testing/fakeDesktop')).bridge,
}));
// Node has neither an audio decoder nor an offline renderer: the render is a second of quiet
// stereo, and the bounce's own decoding is its buffer.
vi.mock('../audio/decoding', async (real) => ({
  ...(await real()),
  ensureDecoded: (src: { buffer: unknown }) => Promise.resolve(src.buffer),
}));
vi.mock('../audio/offlineRender', () => ({ renderClips: vi.fn() }));

memoryStorageForEachTest();

const render = vi.mocked(renderClips);
const rendered = () =>
  new PlanarAudio([new Float32Array(1000), new Float32Array(1000)], 1000) as unknown as AudioBuffer;
const BOUNCE = `${MEDIA_ROOT}/Bounces/Set - bounce 2.5 bars.wav`;

beforeEach(() => {
  fakeDesktop.reset();
  provideDialogAnswers();
  freshProject(5);
  editor.projectName = 'Set';
  render.mockReset();
  render.mockResolvedValue(rendered());
});

describe('what a bounce takes', () => {
  it('takes the selected clips from the earliest start to the latest end, loop or not', () => {
    const [a, b] = [clipAt(0, 4), clipAt(1, 10, { length: 2 })];
    clipAt(2, 0);
    const range = bounceRange([a, b], { on: true, start: 0, end: 64 }, state.clips)!;
    expect([range.a, range.b, ids(range.clips)]).toEqual([4, 14, ids([a, b])]);
  });

  it.each([
    ['every clip overlapping the loop region', { on: true, start: 8, end: 16 }, [8, 16, ['in', 'across']]],
    ['nothing with the loop region off', { on: false, start: 8, end: 16 }, null],
    ['nothing with an empty loop region', { on: true, start: 8, end: 8 }, null],
  ])('without a selection, %s', (_, loop, wanted) => {
    // 8 beats each: one ends where the loop starts, one starts where it ends.
    const named = (id: string, start: number) => Object.assign(clipAt(0, start), { id });
    const clips = [named('before', 0), named('in', 8), named('across', 12), named('after', 16)];
    const range = bounceRange([], loop, clips);
    expect(range && [range.a, range.b, ids(range.clips)]).toEqual(wanted);
  });

  it.each([
    [16, 4, 'Set - bounce 4 bars'],
    [10, 4, 'Set - bounce 2.5 bars'],
    [4, 3, 'Set - bounce 1.3 bars'],
  ])('names %s beats in bars of %s "%s"', (beats, perBar, name) => {
    expect(bounceName('Set', beats, perBar)).toBe(name);
  });
});

describe('bounce', () => {
  it('replaces clips on tracks 2 and 4 by one clip on a new track 5 "Bounce"; one undo puts them back', async () => {
    const [a, b] = [clipAt(1, 4, { length: 2 }), clipAt(3, 6, { length: 2 })];
    const untouched = clipAt(3, 20);
    select(a, b);
    const arrangement = () => JSON.stringify([state.tracks, state.clips]);
    const before = arrangement();
    await bounce(true);

    expect(render).toHaveBeenCalledWith(4, 10, [a, b]);
    expect(state.tracks.map((t) => t.name)).toEqual(['Track 1', 'Track 2', 'Track 3', 'Track 4', 'Bounce', 'Track 5']);
    const [made] = state.clips.filter((c) => c.trackId === state.tracks[4]!.id);
    expect(made).toMatchObject({ sourceId: 'Bounces/Set - bounce 1.5 bars.wav', startBeat: 4, offset: 0, length: 1 });
    expect(ids(state.clips)).toEqual(ids([untouched, made!]));
    expect([[...editor.selection], editor.focusTrackId]).toEqual([[made!.id], state.tracks[4]!.id]);
    expect(messages()).toEqual(['Bounced 2 clips into one — saved in your Music folder']);
    expect(statuses().filter((s) => s.startsWith('bounce'))).toEqual(['bounce: Bouncing…', 'bounce: ']);

    expect(undoDepth()).toBe(1);
    undo();
    // The bounced file stays in the library; the arrangement is as it was.
    expect(arrangement()).toBe(before);
  });

  it('keeps the originals without replace, and says so', async () => {
    const clip = clipAt(2, 0, { length: 10 });
    select(clip);
    await bounce(false);
    expect(state.clips).toHaveLength(2);
    expect(state.tracks[3]!.name).toBe('Bounce');
    expect(messages()).toEqual([
      'Bounced 1 clip into one — saved in your Music folder. The originals are still there: mute or delete them.',
    ]);
  });

  it.each([
    ['neither a selection nor a loop region', () => {}, 'Select clips, or turn on a loop region, to bounce'],
    [
      'a loop region with no clip in it',
      () => Object.assign(editor.loop, { on: true, start: 40, end: 48 }),
      'Nothing to bounce there',
    ],
  ])('with %s says so and changes nothing', async (_, setUp, message) => {
    clipAt(0, 0);
    setUp();
    await bounce(false);
    expect([messages(), undoDepth(), render.mock.calls.length]).toEqual([[message], 0, 0]);
  });

  it('refuses a second bounce while one runs', async () => {
    let finish!: (audio: AudioBuffer) => void;
    render.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    select(clipAt(0, 0));
    const first = bounce(false);
    await vi.waitFor(() => expect(render).toHaveBeenCalledOnce());
    await bounce(false);
    expect(messages()).toEqual(['A bounce is already running']);
    finish(rendered());
    await first;
    expect(state.tracks.filter((t) => t.name === 'Bounce')).toHaveLength(1);
  });

  it('changes nothing when the render fails', async () => {
    render.mockRejectedValueOnce(new Error('out of memory'));
    select(clipAt(0, 0));
    const before = snapshotText(snapshot());
    await bounce(true);
    expect([messages(), undoDepth(), snapshotText(snapshot())]).toEqual([['Bounce failed: out of memory'], 0, before]);
    expect(statuses().at(-1)).toBe('bounce: ');
  });

  it('keeps a bounce the folder refused in memory, says so, and the project save writes it', async () => {
    fakeDesktop.refuseSave.set(BOUNCE, 'Read-only file system');
    select(clipAt(0, 0, { length: 5 }));
    await bounce(false);
    expect(messages()).toEqual([
      '“Set - bounce 2.5 bars.wav” could not be saved (Read-only file system). It is only in memory: save the project to keep it.',
      'Bounced 1 clip into one — it is only in memory: save the project to keep it. The originals are still there: mute or delete them.',
    ]);
    expect(unwrittenMedia()).toEqual(['Set - bounce 2.5 bars.wav']);

    Object.assign(session, {
      projectHandle: { desktop: true, path: '/home/me/Sets/Set.kalvoren', name: 'Set.kalvoren' },
    });
    expect(await saveProject()).toBe(true);
    expect(fakeDesktop.files.has('/home/me/Sets/Set - bounce 2.5 bars.wav')).toBe(true);
    expect(unwrittenMedia()).toEqual([]);
  });
});
