// Undo snapshots: the whole project and every known file's timing, as they were before a change.
//
// A snapshot is immutable: every record in it is a frozen copy, so no later edit can touch it.
// Consecutive snapshots share the copies of records that did not change in between (and whole
// lists when nothing in them changed), so 300 snapshots of a large project cost little more than
// one, and taking one costs a field-by-field comparison instead of a whole JSON text.

import { editor } from './editor';
import type { FxSettings } from './effects';
import { newProjectState, state, type Clip, type Marker, type Master, type TempoMarker, type Track } from './project';
import type { BeatAnchor } from './source';

/** One file's timing: source id, `bpm`, `beatmatch`, `firstBeat`, `beatMap`. */
export type SourceTiming = readonly [
  id: string,
  bpm: number | null,
  beatmatch: boolean,
  firstBeat: number | null,
  beatMap: readonly BeatAnchor[] | null,
];

export interface Snapshot {
  readonly bpm: number;
  readonly tracks: readonly Readonly<Track>[];
  readonly clips: readonly Readonly<Clip>[];
  readonly tempos: readonly TempoMarker[];
  readonly markers: readonly Readonly<Marker>[];
  readonly master: Readonly<Master>;
  readonly src: readonly SourceTiming[];
}

// Values inside records are plain data: numbers, texts, booleans, null, and lists or objects of
// them (what JSON holds). The lists that records share by reference (point lists, automation lines, beat maps) are
// frozen in place: edits replace them, never change them, so sharing is safe and freezing makes
// an in-place change throw instead of reaching into the history.
type DataObject = { readonly [key: string]: unknown };

function isObject(value: unknown): value is DataObject {
  return typeof value === 'object' && value !== null;
}

function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (!isObject(a) || !isObject(b) || Array.isArray(a) !== Array.isArray(b)) return false;
  const aKeys = Object.keys(a);
  const bKeys = Object.keys(b);
  if (aKeys.length !== bKeys.length) return false;
  for (let i = 0; i < aKeys.length; i++) {
    const key = aKeys[i]!;
    // Key order is part of the snapshot's text.
    if (key !== bKeys[i] || !sameData(a[key], b[key])) return false;
  }
  return true;
}

/** A frozen deep copy; lists and objects that are already frozen are shared, not copied. */
function frozenCopy<T>(value: T): T {
  if (!isObject(value) || Object.isFrozen(value)) return value;
  if (Array.isArray(value)) return Object.freeze(value.map((item: unknown) => frozenCopy(item))) as T;
  const copy: Record<string, unknown> = {};
  for (const [key, item] of Object.entries(value)) copy[key] = frozenCopy(item);
  return Object.freeze(copy) as T;
}

/** Freezes a list that records share by reference, with its items, so no one changes it in place. */
function freezeList(list: unknown): void {
  if (!isObject(list) || Object.isFrozen(list)) return;
  for (const item of Object.values(list)) Object.freeze(item);
  Object.freeze(list);
}

function freezeClipLists(clip: Clip): void {
  freezeList(clip.gainPts);
  freezeList(clip.panPts);
}

function freezeTrackLists(track: Track): void {
  for (const list of Object.values(track.env ?? {})) freezeList(list);
}

/**
 * The frozen copies of `records`, reusing the copy in `before` (by id) of each record that is
 * unchanged, and `before` itself when the list is unchanged.
 */
function recordsLike<T extends { readonly id: string }>(
  records: readonly T[],
  before: readonly Readonly<T>[],
  freezeLists: (record: T) => void = () => {},
): readonly Readonly<T>[] {
  const byId = new Map(before.map((record) => [record.id, record]));
  let reused = records.length === before.length;
  const copies = records.map((record, i) => {
    freezeLists(record);
    const old = byId.get(record.id);
    if (old && sameData(record, old)) {
      if (before[i] !== old) reused = false;
      return old;
    }
    reused = false;
    return frozenCopy(record);
  });
  return reused ? before : Object.freeze(copies);
}

function timingsLike(before: readonly SourceTiming[]): readonly SourceTiming[] {
  let reused = editor.sources.size === before.length;
  const timings: SourceTiming[] = [];
  for (const src of editor.sources.values()) {
    freezeList(src.beatMap);
    const old = before[timings.length];
    const timing: SourceTiming =
      old &&
      old[0] === src.id &&
      old[1] === src.bpm &&
      old[2] === src.beatmatch &&
      old[3] === (src.firstBeat ?? null) &&
      old[4] === (src.beatMap ?? null)
        ? old
        : Object.freeze([src.id, src.bpm, src.beatmatch, src.firstBeat ?? null, src.beatMap ?? null] as const);
    if (timing !== old) reused = false;
    timings.push(timing);
  }
  return reused ? before : Object.freeze(timings);
}

const EMPTY: Snapshot = Object.freeze({
  ...newProjectState(),
  tracks: [],
  clips: [],
  tempos: [],
  markers: [],
  src: [],
});

/**
 * The snapshot of the current project and file timings. `like` is an earlier snapshot whose
 * unchanged copies are shared; the result is the same whichever is given.
 */
export function takeSnapshot(like: Snapshot = EMPTY): Snapshot {
  return Object.freeze({
    bpm: state.bpm,
    tracks: recordsLike(state.tracks, like.tracks, freezeTrackLists),
    clips: recordsLike(state.clips, like.clips, freezeClipLists),
    // The project keeps its tempo list frozen already.
    tempos: state.tempos,
    markers: recordsLike(state.markers, like.markers),
    master: sameData(state.master, like.master) ? like.master : frozenCopy(state.master),
    src: timingsLike(like.src),
  });
}

/** The snapshot as one JSON text: its fields in the order bpm, tracks, clips, tempos, markers, master, src. */
export function snapshotText(snapshot: Snapshot): string {
  return JSON.stringify(snapshot);
}

/** A fresh, changeable copy of a track taken from a snapshot: later edits change it, not the snapshot. */
export function liveTrack(track: Readonly<Track>): Track {
  const fx = structuredClone(track.fx) as FxSettings;
  return track.env ? { ...track, fx, env: { ...track.env } } : { ...track, fx };
}

/** A fresh, changeable copy of a clip, marker or master record (their lists are shared, never changed). */
export function liveRecord<T extends object>(record: Readonly<T>): T {
  return { ...record } as T;
}
