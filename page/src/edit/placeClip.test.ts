import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { addSourceClip, placedStart } from './placeClip';
import { clipAt, freshProject, messages, song, statuses } from './testing/project';
import { clipBeatAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { state } from '../model/project';
import type { Source } from '../model/source';

beforeEach(() => {
  freshProject(2);
});

describe('where a dropped file starts', () => {
  it.each<[string, Partial<Source>, number, number]>([
    ['a file that is not beat-matched, at the drop', { bpm: null }, 5.3, 5.3],
    ['nothing before beat 0', { bpm: null }, -3, 0],
    ['a beat-matched file without a beat map, its first beat on the drop', { bpm: 120, firstBeat: 0.25 }, 6, 5.5],
    ['a 120 BPM file whose first beat is 0.5 s in, a bar later than beat −1', { bpm: 120, firstBeat: 0.5 }, 0, 3],
    ['a file beat-matched off, at the drop', { bpm: 120, firstBeat: 0.5, beatmatch: false }, 0, 0],
    [
      'a beat-mapped file, its downbeats on bar lines',
      // The file starts 0.4 beats before its first whole beat, source beat 2 at 0.2 s: that
      // lands on beat 10, so source beat 0, a downbeat, falls on the bar line at 8.
      {
        bpm: 120,
        beatMap: [
          { t: 0.2, beat: 2 },
          { t: 4.2, beat: 10 },
        ],
      },
      8,
      9.6,
    ],
  ])('%s', (_, fields, beat, start) => {
    const src = song('x.wav', fields);
    expect(placedStart(src, beat)).toBeCloseTo(start, 12);
  });

  it('puts the first beat of a 120 BPM file 0.5 s in on beat 4 when dropped at beat 0', async () => {
    const src = song('drop.wav', { bpm: 120, firstBeat: 0.5 });
    const clip = (await addSourceClip(src, 0, 0))!;
    expect(clip.startBeat).toBe(3);
    expect(clipBeatAt(clip, 0.5)).toBe(4);
  });
});

describe('placing a file', () => {
  it('makes a clip of the whole file, selected, on its track, and sets the tempo of a new project', async () => {
    const src = song('Music/Night Drive.mp3', { bpm: 128 }, 200);
    const clip = await addSourceClip(src, 4, 1);
    expect(clip).toEqual({
      id: clip!.id,
      trackId: state.tracks[1]!.id,
      sourceId: src.id,
      startBeat: 4,
      offset: 0,
      length: 200,
      gain: 1,
    });
    expect(state.clips).toEqual([clip]);
    expect(state.bpm).toBe(128);
    expect(messages()).toEqual(['Project tempo set to 128 BPM from "Night Drive"']);
    expect(statuses()).toEqual(['load: Loading Night Drive.mp3…', 'load: ']);
    expect([...editor.selection]).toEqual([clip!.id]);
    expect(editor.focusTrackId).toBe(state.tracks[1]!.id);
    expect(state.tracks[1]!.name).toBe('Night Drive');
    undo();
    expect([state.bpm, state.clips.length, state.tracks[1]!.name]).toEqual([120, 0, 'Track 2']);
    expect(canUndo()).toBe(false);
  });

  it('keeps the tempo of a project that has clips', async () => {
    clipAt(0, 0);
    await addSourceClip(song('b.wav', { bpm: 90 }), 0, 1);
    expect(state.bpm).toBe(120);
    expect(messages()).toEqual([]);
  });

  it.each([
    ['a default name and no clips takes the file name', 'Track 1', false, 'Song'],
    ['a default name and clips keeps it', 'Track 1', true, 'Track 1'],
    ['a name of its own keeps it', 'Drums', false, 'Drums'],
  ])('a track with %s', async (_, name, withClips, after) => {
    state.tracks[0]!.name = name;
    if (withClips) clipAt(0, 40);
    await addSourceClip(song('Song.wav'), 0, 0);
    expect(state.tracks.map((t) => t.name)).toEqual([after, 'Track 2']);
  });

  it('past the last track adds a track named after the file', async () => {
    await addSourceClip(song('Song.ogg'), 0, 2);
    expect(state.tracks.map((t) => t.name)).toEqual(['Track 1', 'Track 2', 'Song']);
  });

  it('that cannot be read says so and changes nothing', async () => {
    const src = song('broken.wav', { buffer: null, file: null });
    expect(await addSourceClip(src, 0, 0)).toBeNull();
    expect(messages()).toEqual(['Could not read broken.wav']);
    expect(statuses()).toEqual(['load: Loading broken.wav…', 'load: ']);
    expect(state.clips).toEqual([]);
    expect(canUndo()).toBe(false);
  });

  it('of a stems folder gives all its stems one timing before the clip is made', async () => {
    const dir = '/music/Song (4 stems)';
    const drums = song('Song/drums.wav', {
      absPath: `${dir}/drums.wav`,
      bpm: 127.9,
      detectedBpm: 127.9,
      firstBeat: 0.1,
    });
    const vocals = song('Song/vocals.wav', { absPath: `${dir}/vocals.wav`, bpm: 128.2, detectedBpm: 128.2 });
    const clip = (await addSourceClip(vocals, 0, 0))!;
    // The drums are the stem to measure a song from.
    expect([vocals.bpm, vocals.firstBeat]).toEqual([127.9, 0.1]);
    expect(state.bpm).toBe(127.9);
    expect(clipBeatAt(clip, 0.1) % 4).toBeCloseTo(0, 9);
    expect(drums.bpm).toBe(127.9);
  });
});
