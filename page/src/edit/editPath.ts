// The one edit path: every undoable change to the project passes here. It takes the undo
// snapshot, applies the change and ends with `afterEdit`, which tells the views and the engine
// what changed. Undo and redo put a snapshot back through the same announcement.

import { requestAllStretches } from '../audio/stretchQueue';
import { editor } from '../model/editor';
import { afterEdit, EVERYTHING, type EditNews } from '../model/lifecycle';
import { replaceState, state } from '../model/project';
import { setDirty, session } from '../model/session';
import { liveRecord, liveTrack, takeSnapshot, type Snapshot } from '../model/snapshot';

/** How many steps back undo reaches. */
export const UNDO_LIMIT = 300;

/** Newest last. */
const undoStack: Snapshot[] = [];
const redoStack: Snapshot[] = [];
/** The snapshot taken or restored last: the next one shares its unchanged records. */
let lastSnapshot: Snapshot | undefined;

/** The snapshot of the current project and file timings. */
export function snapshot(): Snapshot {
  lastSnapshot = takeSnapshot(lastSnapshot);
  return lastSnapshot;
}

/**
 * Takes the undo step of a change about to be made: pushes a snapshot (dropping the oldest past
 * the limit), empties the redo stack and marks the project unsaved. Returns the step, which
 * `dropUndo` removes again should the change come to nothing.
 */
export function pushUndo(): Snapshot {
  const step = snapshot();
  undoStack.push(step);
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
  redoStack.length = 0;
  if (!session.unsaved) setDirty(true);
  return step;
}

/**
 * Removes the undo step `step` of a change that came to nothing: that step only, wherever it
 * now is, so steps taken after it (an edit made meanwhile) stay.
 */
export function dropUndo(step: Snapshot): void {
  const at = undoStack.lastIndexOf(step);
  if (at >= 0) undoStack.splice(at, 1);
}

/**
 * Removes the undo step `step` of a track made for something that came to nothing (a take thrown
 * away), and the track from the steps taken since: undoing an edit made meanwhile must not bring
 * the empty track back.
 */
export function dropTrackStep(step: Snapshot, trackId: string): void {
  const at = undoStack.lastIndexOf(step);
  if (at < 0) return;
  undoStack.splice(at, 1);
  for (let i = at; i < undoStack.length; i++) {
    const later = undoStack[i]!;
    undoStack[i] = Object.freeze({ ...later, tracks: later.tracks.filter((t) => t.id !== trackId) });
  }
}

/** True when `step` is the newest undo step: a later change may still join it. */
export function isNewestUndo(step: Snapshot): boolean {
  return undoStack.at(-1) === step;
}

/** One undoable change: the snapshot, `apply`, then the news of what changed. */
export function edit<T>(news: EditNews, apply: () => T): T {
  pushUndo();
  const result = apply();
  afterEdit(news);
  return result;
}

export function undo(): void {
  const step = undoStack.pop();
  if (!step) return;
  redoStack.push(snapshot());
  restore(step);
}

export function redo(): void {
  const step = redoStack.pop();
  if (!step) return;
  undoStack.push(snapshot());
  restore(step);
}

/** Makes `step` the current project and file timings. */
export function restore(step: Snapshot): void {
  setDirty(true);
  // New objects: nothing may hold a track or clip across an undo, only its id.
  replaceState({
    bpm: step.bpm,
    beatsPerBar: state.beatsPerBar,
    tracks: step.tracks.map(liveTrack),
    clips: step.clips.map((clip) => liveRecord(clip)),
    tempos: step.tempos,
    markers: step.markers.map((marker) => liveRecord(marker)),
    master: liveRecord(step.master),
  });
  // Files found after the snapshot keep their timing.
  for (const [id, bpm, beatmatch, firstBeat, beatMap] of step.src) {
    const src = editor.sources.get(id);
    if (!src) continue;
    src.bpm = bpm;
    src.beatmatch = beatmatch;
    if (firstBeat === null) delete src.firstBeat;
    else src.firstBeat = firstBeat;
    src.beatMap = beatMap;
  }
  const clipIds = new Set(state.clips.map((clip) => clip.id));
  for (const id of editor.selection) if (!clipIds.has(id)) editor.selection.delete(id);
  lastSnapshot = step;
  requestAllStretches();
  // The master controls, the tempo field and the headers follow the news.
  afterEdit(EVERYTHING);
}

/** Forgets every step, as when a project is opened or a new one started. */
export function clearUndo(): void {
  undoStack.length = 0;
  redoStack.length = 0;
}

export function canUndo(): boolean {
  return undoStack.length > 0;
}

/** How many steps undo can take back now. */
export function undoDepth(): number {
  return undoStack.length;
}

export function canRedo(): boolean {
  return redoStack.length > 0;
}
