import { beforeEach, expect, it } from 'vitest';

import { resetEditor } from './editor';
import { contentEnd, projectEnd } from './extent';
import { makeTrack, newProjectState, replaceState, state, type Clip, type Track } from './project';

// At 60 BPM a clip of an unknown source lasts one beat per second.
function clip(track: Track, startBeat: number, beats: number): Clip {
  return { id: `c${startBeat}`, trackId: track.id, sourceId: 'none', startBeat, offset: 0, length: beats, gain: 1 };
}

let song: Track;
let reference: Track;

beforeEach(() => {
  replaceState({ ...newProjectState(), bpm: 60 });
  resetEditor();
  song = makeTrack();
  reference = makeTrack();
  state.tracks = [song, reference];
  state.clips = [clip(song, 0, 16), clip(reference, 4, 40)];
});

it('ends with the last clip, and at 0 without clips', () => {
  expect(contentEnd()).toBe(44);
  state.clips = [];
  expect(contentEnd()).toBe(0);
  expect(projectEnd()).toBe(0);
});

it('ends with the last heard clip: muted and unsoloed tracks do not lengthen playback', () => {
  const cases: Array<[string, () => void, number]> = [
    ['everything heard', () => {}, 44],
    ['reference muted', () => (reference.mute = true), 16],
    ['song soloed', () => (song.solo = true), 16],
    ['both soloed', () => (song.solo = reference.solo = true), 44],
    ['every track muted', () => (song.mute = reference.mute = true), 44],
    ['the soloed track muted', () => ((song.solo = true), (song.mute = true)), 44],
  ];
  for (const [what, setUp, end] of cases) {
    song.mute = song.solo = reference.mute = reference.solo = false;
    setUp();
    expect(projectEnd(), what).toBe(end);
  }
});
