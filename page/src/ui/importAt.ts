// "Import tracks here…" on an empty spot of the lanes: the chosen files join the library and are
// placed one under the other from that spot, each on the first row that is free there.

import { addFilesToLibrary } from '../audio/library';
import { AUDIO_EXT } from '../audio/audioFiles';
import { addSourceClip } from '../edit/placeClip';
import { clipEnd } from '../model/clipTiming';
import { trackIndex } from '../model/geometry';
import { state } from '../model/project';
import type { Source } from '../model/source';
import type { Beats } from '../model/units';

/** A clip ending this little into the spot does not take it. */
const TOUCH = 0.000001;

/**
 * The row's track when none of its clips reaches into the bar from `beat`; otherwise the row
 * after the last track, where a new track will be made.
 */
export function freeRowAt(row: number, beat: Beats): number {
  const track = state.tracks[row];
  if (!track) return state.tracks.length;
  const taken = state.clips.some(
    (c) => c.trackId === track.id && clipEnd(c) > beat - TOUCH && c.startBeat < beat + state.beatsPerBar,
  );
  return taken ? state.tracks.length : row;
}

/** The files the user picks in the platform's picker for several audio files; none when cancelled. */
export function pickAudioFiles(): Promise<File[]> {
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.accept = ['audio/*', ...AUDIO_EXT.source.match(/\w+/g)!.map((ext) => `.${ext}`)].join(',');
  return new Promise((resolve) => {
    input.addEventListener('change', () => resolve([...(input.files ?? [])]));
    input.addEventListener('cancel', () => resolve([]));
    input.click();
  });
}

/**
 * Places each of `songs` at `beat`, one under the other from `row`: each next song goes to the row
 * `rowFor` gives for the row below the track the last one went to (by default that row itself).
 */
export async function placeSongsDown(
  songs: readonly Source[],
  beat: Beats,
  row: number,
  rowFor: (row: number) => number = (r) => r,
): Promise<void> {
  let next = row;
  for (const src of songs) {
    const clip = await addSourceClip(src, beat, rowFor(next));
    if (clip) next = trackIndex(clip.trackId) + 1;
  }
}

/** Places each song of `files` at `beat`, from `row` down on free rows; the files join the library first. */
export async function placeFilesAt(files: readonly File[], beat: Beats, row: number): Promise<void> {
  const songs = addFilesToLibrary(files.map((file) => ({ file, path: file.name })));
  await placeSongsDown(songs, beat, row, (r) => freeRowAt(r, beat));
}

/** "Import tracks here…": the spot is remembered while the picker is open. */
export async function importTracksAt(beat: Beats, row: number): Promise<void> {
  const files = await pickAudioFiles();
  if (files.length > 0) await placeFilesAt(files, beat, row);
}
