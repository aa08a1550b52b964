import { beforeEach, describe, expect, it } from 'vitest';

import { clipAt, freshProject, select, song } from '../edit/testing/project';
import { undo, undoDepth } from '../edit/editPath';
import { editor } from '../model/editor';
import { makeTrack, state } from '../model/project';
import { projectReplacing } from '../model/session';
import { placeResults } from './toolResults';
import { beginRun } from './toolRun';

/** Each track as "name: its clips' start beats", muted tracks marked. */
function layout(): string[] {
  return state.tracks.map((t) => {
    const starts = state.clips
      .filter((c) => c.trackId === t.id)
      .map((c) => c.startBeat)
      .sort((a, b) => a - b);
    return `${t.name}${t.mute ? ' (muted)' : ''}: ${starts.join(' ')}`;
  });
}

describe('placeResults', () => {
  beforeEach(() => {
    freshProject(0);
    for (const name of ['Lead', 'Keys']) state.tracks.push({ ...makeTrack(), id: `t-${name}`, name });
  });

  function runOn(changeDuringRun: (clip: ReturnType<typeof clipAt>) => void): void {
    const lead = clipAt(0, 8);
    const again = clipAt(0, 24);
    clipAt(1, 8);
    select(lead, again);
    const run = beginRun(lead, editor.sources.get('song.wav')!);
    changeDuringRun(lead);
    const results = ['Vocals', 'Drums'].map((name) => ({ name, color: '#f00', src: song(`${name}.wav`) }));
    placeResults(run, results, true);
  }

  it.each<[string, (clip: ReturnType<typeof clipAt>) => void, string[]]>([
    [
      'copies the clip and the other selected clips of its song onto tracks under it, and mutes its track',
      () => {},
      ['Lead (muted): 8 24', 'Vocals: 8 24', 'Drums: 8 24', 'Keys: 8'],
    ],
    [
      'follows a clip moved to another track and beat during the run',
      (clip) => {
        clip.trackId = 't-Keys';
        clip.startBeat = 12;
      },
      ['Lead (muted): 24', 'Keys (muted): 8 12', 'Vocals: 12 24', 'Drums: 12 24'],
    ],
    [
      'places a deleted clip at its old beat and mutes nothing',
      (clip) => {
        state.clips = state.clips.filter((c) => c !== clip);
      },
      ['Lead: 24', 'Vocals: 8 24', 'Drums: 8 24', 'Keys: 8'],
    ],
    [
      'puts the results last when the deleted clip took its track with it',
      (clip) => {
        state.clips = state.clips.filter((c) => c.trackId !== clip.trackId);
        state.tracks = state.tracks.filter((t) => t.id !== clip.trackId);
      },
      ['Keys: 8', 'Vocals: 8', 'Drums: 8'],
    ],
    [
      'places nothing once another project replaced this one',
      () => projectReplacing.announce(),
      ['Lead: 8 24', 'Keys: 8'],
    ],
  ])('%s', (_, changeDuringRun, tracks) => {
    runOn(changeDuringRun);
    expect(layout()).toEqual(tracks);
  });

  it('is one undo step', () => {
    runOn(() => {});
    expect(undoDepth()).toBe(1);
    undo();
    expect(layout()).toEqual(['Lead: 8 24', 'Keys: 8']);
  });
});
