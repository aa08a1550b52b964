// A small project for the editing operations' tests: fresh state, songs whose decoded audio is
// already there, tracks, clips, and the messages said meanwhile.

import { clearUndo } from '../editPath';
import '../../audio/sourceRecord';
import { PlanarAudio } from '../../audio/decodedAudio';
import { editor, resetEditor } from '../../model/editor';
import { newId } from '../../model/ids';
import { showMessagesOn } from '../../model/messages';
import { makeTrack, newProjectState, replaceState, state, type Clip, type Track } from '../../model/project';
import { setDirty } from '../../model/session';
import type { Source } from '../../model/source';

const said: string[] = [];
const status: string[] = [];
showMessagesOn({ toast: (message) => said.push(message), status: (key, text) => status.push(`${key}: ${text}`) });

/** The toasts said since the last call. */
export function messages(): string[] {
  return said.splice(0);
}

/** The status line's changes since the last call, as "key: text". */
export function statuses(): string[] {
  return status.splice(0);
}

/** An empty project with `tracks` default tracks, nothing selected and no undo history. */
export function freshProject(tracks = 1): Track[] {
  replaceState(newProjectState());
  resetEditor();
  clearUndo();
  setDirty(false);
  messages();
  statuses();
  for (let i = 0; i < tracks; i++) state.tracks.push(makeTrack());
  return state.tracks;
}

/** Decoded audio of so few frames a second that stretching it costs next to nothing. */
const TEST_RATE = 200;

/**
 * A decoded song of `duration` seconds, by default not beat-matched (no tempo), so one beat at
 * the project's 120 BPM holds half a second of it. Its audio is silence at a low rate: the
 * stretched copies that edits ask for are made for real, and quickly.
 */
export function song(id: string, fields: Partial<Source> = {}, duration = 60): Source {
  const frames = Math.round(duration * TEST_RATE);
  const buffer = new PlanarAudio([new Float32Array(frames), new Float32Array(frames)], TEST_RATE);
  const src = {
    id,
    name: id.slice(id.lastIndexOf('/') + 1),
    path: id,
    folder: null,
    bpm: null,
    firstBeat: 0,
    beatmatch: true,
    beatMap: null,
    duration,
    buffer,
    analyzed: true,
    error: false,
    stretches: new Map(),
    stretchPending: new Set(),
    ...fields,
  } as Source;
  editor.sources.set(id, src);
  return src;
}

/** A clip on track `row`: by default 4 s of the song from its second 1, 8 beats at 120 BPM. */
export function clipAt(row: number, startBeat: number, fields: Partial<Clip> = {}, src = 'song.wav'): Clip {
  if (!editor.sources.has(src)) song(src);
  const clip: Clip = {
    id: newId('c'),
    trackId: state.tracks[row]!.id,
    sourceId: src,
    startBeat,
    offset: 1,
    length: 4,
    gain: 1,
    ...fields,
  };
  state.clips.push(clip);
  return clip;
}

export function select(...clips: Clip[]): void {
  editor.selection.clear();
  for (const c of clips) editor.selection.add(c.id);
}

export function ids(clips: readonly Clip[]): string[] {
  return clips.map((c) => c.id);
}
