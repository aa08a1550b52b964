// Tracks: adding, duplicating and deleting them, and which tracks a header's buttons act on.

import { addCopies, copyClip } from './clipCopies';
import { edit } from './editPath';
import { dropLoneGroups } from './groups';
import { requestStretches } from './stretchRequests';
import { editor } from '../model/editor';
import { fxOf } from '../model/effects';
import { trackIndex } from '../model/geometry';
import { makeTrack, state, type Track } from '../model/project';

/**
 * A new default track named `name` (else "Track {n}") at `index` (else at the end). Takes no undo
 * step and announces nothing: callers do, as part of their own change.
 */
export function addTrack(name?: string, index: number = state.tracks.length): Track {
  const track = makeTrack();
  if (name !== undefined) track.name = name;
  state.tracks.splice(index, 0, track);
  return track;
}

/** A new track at `index`, focused, as one undo step. */
function addFocusedTrack(index: number): Track {
  return edit({ tracks: true, selection: true }, () => {
    const track = addTrack(undefined, index);
    editor.focusTrackId = track.id;
    return track;
  });
}

/** "+ Track" and "Add track": a new track at the bottom. */
export function addTrackAtBottom(): Track {
  return addFocusedTrack(state.tracks.length);
}

/** "Add track below": a new track right under `t`. */
export function addTrackBelow(t: Track): Track {
  return addFocusedTrack(state.tracks.indexOf(t) + 1);
}

/** The tracks a header button of `t` acts on: all selected tracks when `t` is one of several. */
export function actOn(t: Track): Track[] {
  const selected = editor.trackSel;
  if (!selected.has(t.id) || selected.size < 2) return [t];
  return state.tracks.filter((track) => selected.has(track.id));
}

/**
 * The project's own records of the tracks of `actOn(t)`: a header may hold a track from before an
 * undo, which replaced every record.
 */
function actOnLive(t: Track): Track[] {
  return actOn(t).flatMap((track) => state.tracks.find((live) => live.id === track.id) ?? []);
}

/**
 * Puts a copy of each track of `actOn(t)` just below it, with its settings, effects, automation
 * and clips. Copies of grouped clips form new groups, one set per track, so moving a copy never
 * moves an original. The last copy becomes the focused track.
 */
export function duplicateTrack(t: Track): void {
  const tracks = actOnLive(t);
  if (tracks.length === 0) return;
  edit({ tracks: true, clips: true, selection: true }, () => {
    for (const original of tracks) {
      const copy = addTrack(`${original.name} copy`, trackIndex(original.id) + 1);
      copy.volume = original.volume;
      copy.pan = original.pan;
      copy.mute = original.mute;
      copy.solo = original.solo;
      copy.fx = structuredClone(fxOf(original));
      if (original.env) copy.env = structuredClone(original.env);
      if (original.envShow !== undefined) copy.envShow = original.envShow;
      if (original.height !== undefined) copy.height = original.height;
      const clips = state.clips.filter((c) => c.trackId === original.id);
      addCopies(clips.map((c) => copyClip(c, { trackId: copy.id })));
      editor.focusTrackId = copy.id;
    }
  });
}

/** Removes each track of `actOn(t)` with its clips; undo brings them back. */
export function deleteTrack(t: Track): void {
  const tracks = actOnLive(t);
  if (tracks.length === 0) return;
  const ids = new Set(tracks.map((track) => track.id));
  edit({ tracks: true, clips: true, selection: true }, () => {
    const removed = state.clips.filter((c) => ids.has(c.trackId));
    state.tracks = state.tracks.filter((track) => !ids.has(track.id));
    state.clips = state.clips.filter((c) => !ids.has(c.trackId));
    for (const c of removed) editor.selection.delete(c.id);
    for (const id of ids) editor.trackSel.delete(id);
    dropLoneGroups();
    requestStretches(removed);
  });
}
