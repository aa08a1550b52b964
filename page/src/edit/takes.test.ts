import { beforeEach, describe, expect, it } from 'vitest';

import { pushUndo, undo, undoDepth, snapshot } from './editPath';
import { discardTake, makeVoiceTrack, placeFinishedTake, useTakeForRegion, type FinishedTake } from './takes';
import { clipAt, freshProject, messages, song } from './testing/project';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { state, type Track } from '../model/project';
import { snapshotText } from '../model/snapshot';

const TAKE = 'Recordings/take.wav';

beforeEach(() => {
  freshProject(1);
  state.tracks[0]!.name = 'Music';
  // A recording plays at its own speed: at 120 BPM a beat is half a second of it.
  song(TAKE, { beatmatch: false, bpm: null }, 20);
});

function take(trackId: string, changes: Partial<FinishedTake> = {}): FinishedTake {
  return {
    sourceId: TAKE,
    seconds: 10,
    startBeat: 12,
    trackId,
    madeStep: null,
    punch: null,
    loop: null,
    saved: ' — saved in your Music folder',
    ...changes,
  };
}

const onTrack = (t: Track) => state.clips.filter((c) => c.trackId === t.id);

describe('punching in over beats 16–24', () => {
  it('cuts out what was there and puts the take’s part in its place, faded at both ends', () => {
    const music = state.tracks[0]!;
    clipAt(0, 10, { offset: 0, length: 10 }); // beats 10–30
    placeFinishedTake(take(music.id, { punch: { ls: 16, le: 24 } }));
    const spans = onTrack(music)
      .map((c) => [c.startBeat, clipEnd(c), c.sourceId === TAKE])
      .sort((a, b) => +a[0]! - +b[0]!);
    expect(spans).toEqual([
      [10, 16, false],
      [16, 24, true],
      [24, 30, false],
    ]);
    const part = onTrack(music).find((c) => c.sourceId === TAKE)!;
    // The take began at beat 12 (6 s), so beat 16 is its second 2.
    expect(part).toMatchObject({ offset: 2, length: 4, fadeIn: 0.03, fadeOut: 0.03 });
    expect([...editor.selection]).toEqual([part.id]);
    expect(messages()).toEqual(['Punched in 0:04 on "Music" — saved in your Music folder']);
  });

  it('changes nothing when the take does not reach the range', () => {
    clipAt(0, 10, { offset: 0, length: 10 });
    const before = snapshotText(snapshot());
    placeFinishedTake(take(state.tracks[0]!.id, { punch: { ls: 40, le: 48 } }));
    expect(messages()).toEqual(["The take didn't reach the punch range — nothing changed"]);
    expect(snapshotText(snapshot())).toBe(before);
  });
});

describe('loop recording over beats 8–16 (4 s a pass)', () => {
  // The passes start at 100, 104 and 108 s on the audio clock; the buffer is heard from 100 s.
  const loop = { passes: [100, 104, 108], bufStart: 100, start: 8, end: 16 };

  it('stopped in the third pass: two muted take tracks under the comp, which has the last take', () => {
    const voice = makeVoiceTrack();
    placeFinishedTake(take(voice.id, { seconds: 10, loop }));
    expect(state.tracks.map((t) => [t.name, t.mute, t.takeOf ?? null])).toEqual([
      ['Music', false, null],
      ['Comp (Voice-over)', false, null],
      ['Take 1', true, voice.id],
      ['Take 2', true, voice.id],
    ]);
    expect(state.tracks[2]).toMatchObject({ voice: true, color: '#c98aa0', height: 73 });
    const clipsOf = (i: number) => onTrack(state.tracks[i]!).map((c) => [c.startBeat, c.offset, c.length]);
    expect([clipsOf(1), clipsOf(2), clipsOf(3)]).toEqual([[[8, 4, 4]], [[8, 0, 4]], [[8, 4, 4]]]);
    expect(messages()[0]).toMatch(
      /^2 takes recorded — saved in your Music folder\. "Comp \(Voice-over\)" has the last/,
    );
  });

  it('stopped in the second pass: one ordinary clip', () => {
    const voice = makeVoiceTrack();
    placeFinishedTake(take(voice.id, { seconds: 6, loop }));
    expect(state.tracks.map((t) => t.name)).toEqual(['Music', 'Voice-over']);
    expect(onTrack(voice).map((c) => [c.startBeat, c.offset, c.length])).toEqual([[12, 0, 6]]);
    expect(messages()).toEqual(['Recorded 0:06 — saved in your Music folder']);
  });

  it('comps a part of another take onto the comp track', () => {
    const voice = makeVoiceTrack();
    placeFinishedTake(take(voice.id, { loop }));
    messages();
    const take1 = onTrack(state.tracks[2]!)[0]!;
    editor.loop = { on: false, start: 10, end: 12 };
    useTakeForRegion(take1);
    const comp = onTrack(state.tracks[1]!)
      .map((c) => [c.startBeat, clipEnd(c), c.offset])
      .sort((a, b) => a[0]! - b[0]!);
    expect(comp).toEqual([
      [8, 10, 4],
      [10, 12, 1],
      [12, 16, 6],
    ]);
    expect(messages()).toEqual(['Comp: "Take 1" used for the loop region on "Comp (Voice-over)"']);
  });

  it.each([
    [
      'a clip of a track that is no take',
      () => clipAt(0, 0),
      { start: 0, end: 4 },
      "This clip isn't a loop-recording take",
    ],
    [
      'no loop region',
      () => onTrack(state.tracks[2]!)[0]!,
      { start: 8, end: 8.2 },
      'Set the loop region (drag on the ruler) over the part to use from this take',
    ],
    [
      'a region the take misses',
      () => onTrack(state.tracks[2]!)[0]!,
      { start: 20, end: 24 },
      "This take doesn't reach the loop region",
    ],
  ])('refuses to comp %s', (_, clip, region, message) => {
    placeFinishedTake(take(makeVoiceTrack().id, { loop }));
    messages();
    editor.loop = { on: false, ...region };
    const depth = undoDepth();
    useTakeForRegion(clip());
    expect([messages(), undoDepth()]).toEqual([[message], depth]);
  });
});

describe('undo around a take', () => {
  /** The project as recording starts it: the step taken for the new track, then the track. */
  function startTake() {
    const madeStep = pushUndo();
    return { madeStep, track: makeVoiceTrack() };
  }
  /** A mixer change made while recording: a step of its own, no restart of playback. */
  function editMeanwhile() {
    pushUndo();
    state.tracks[0]!.volume = 0.5;
  }

  it('a thrown-away take leaves the project and its undo steps as they were', () => {
    clipAt(0, 0);
    pushUndo();
    const text = snapshotText(snapshot());
    const depth = undoDepth();
    const { madeStep, track } = startTake();
    discardTake(track.id, madeStep);
    expect([snapshotText(snapshot()), undoDepth()]).toEqual([text, depth]);
  });

  it('a thrown-away take removes its own step, not the newest: an edit made meanwhile keeps its step', () => {
    const depth = undoDepth();
    const { madeStep, track } = startTake();
    editMeanwhile();
    discardTake(track.id, madeStep);
    expect(state.tracks.map((t) => t.name)).toEqual(['Music']);
    expect(undoDepth()).toBe(depth + 1);
    undo();
    // Undoing the edit made meanwhile takes back that edit, and does not bring the empty track back.
    expect(state.tracks.map((t) => [t.name, t.volume])).toEqual([['Music', 1]]);
    expect(undoDepth()).toBe(depth);
  });

  it('a kept take shares its track’s step only while that step is the newest', () => {
    const depth = undoDepth();
    let { madeStep, track } = startTake();
    placeFinishedTake(take(track.id, { madeStep }));
    expect(undoDepth()).toBe(depth + 1);

    ({ madeStep, track } = startTake());
    editMeanwhile();
    placeFinishedTake(take(track.id, { madeStep }));
    expect(undoDepth()).toBe(depth + 4);
    undo();
    // The take went; the volume change made while recording stayed.
    expect([onTrack(track).length, state.tracks[0]!.volume]).toEqual([0, 0.5]);
  });
});
