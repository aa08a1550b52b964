// Reading a project document that came from outside (a file, the autosave record): every value is
// checked before anything of it reaches the editor. Missing values take their defaults; a value
// that is damaged — the wrong type, a number that is not finite or out of range, anything that
// would make a time come out as NaN or infinite — takes its default, or its record is dropped,
// and is counted so the user can be told. The result is a whole, valid project or nothing.

import { CURVES, type CurveName } from './curves';
import type { SnapMode, StretchMode, ViewState } from './editor';
import { defaultFx, type FxSettings } from './effects';
import type {
  AutomationParam,
  AutomationPoint,
  Clip,
  LinePoint,
  Marker,
  Master,
  ProjectState,
  TempoMarker,
  Track,
} from './project';
import { TRACK_COLORS } from './project';
import type { SavedSource } from './projectData';
import type { BeatAnchor } from './source';

export interface CheckedDocument {
  readonly project: ProjectState;
  /** The view's saved values; what is absent keeps the editor's current value. */
  readonly view: Partial<Omit<ViewState, 'loop'>> & { loop: Partial<ViewState['loop']> };
  readonly sources: readonly SavedSource[];
  readonly copyMedia: boolean;
  /** How many damaged values took their default or were dropped with their record. */
  readonly repairs: number;
}

const AUTOMATION_PARAMS: readonly AutomationParam[] = ['volume', 'pan', 'filter', 'bass', 'treble', 'echo', 'reverb'];
const SNAP_MODES: readonly SnapMode[] = ['bar', 'beat', 'half', 'quarter', 'off'];
const STRETCH_MODES: readonly StretchMode[] = ['pitch', 'resample'];
/** The project tempo's range; a file's own tempo has a wider one. */
const PROJECT_BPM = [40, 300] as const;
const FILE_BPM = [20, 400] as const;
const LANE_HEIGHT = [48, 360] as const;
/** The grid, bar numbers and bar snapping divide by it. */
const MAX_BEATS_PER_BAR = 64;

type Data = { readonly [key: string]: unknown };

function isData(value: unknown): value is Data {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isText = (value: unknown): value is string => typeof value === 'string';
const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const within =
  ([low, high]: readonly [number, number]) =>
  (value: unknown): value is number =>
    isFiniteNumber(value) && value >= low && value <= high;
/**
 * Beats and seconds are kept within a billion (beats at 40 BPM: 47 years), so that no conversion
 * of a finite position overflows to an infinite time.
 */
const MAX_POSITION = 1e9;
/**
 * Numbers closer to 0 than any position the editor makes read as 0: a ramp or a beat map over a
 * span of 1e-320 beats divides by it and overflows. (Sums like 0.1 + 0.2 − 0.3 leave such
 * remainders, so they are settled, not refused.) Every number is read through here.
 */
const SETTLED_BELOW = 1e-9;
const settle = (value: unknown): unknown => (typeof value === 'number' && Math.abs(value) < SETTLED_BELOW ? 0 : value);
const isPosition = (value: unknown): value is number => isFiniteNumber(value) && Math.abs(value) <= MAX_POSITION;
const nonNegative = (value: unknown): value is number => isPosition(value) && value >= 0;
const positive = (value: unknown): value is number => isPosition(value) && value > 0;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Counts what had to be repaired while reading. */
class Checker {
  repairs = 0;

  /** The value when it passes `ok`; the default when it is absent, or (counted) when it does not pass. */
  value<T>(saved: unknown, ok: (value: unknown) => value is T, fallback: T): T {
    if (saved === undefined) return fallback;
    const value = settle(saved);
    if (ok(value)) return value;
    this.repairs++;
    return fallback;
  }

  /** Like `value`, for fields that may hold null: null stays null. */
  nullable<T>(value: unknown, ok: (value: unknown) => value is T): T | null {
    return value === null ? null : this.value(value, ok, null);
  }

  /** The optional field when it passes `ok`; a present value that does not pass is dropped (counted). */
  optional<T>(value: unknown, ok: (value: unknown) => value is T): T | undefined {
    return this.value<T | undefined>(value, ok as (value: unknown) => value is T | undefined, undefined);
  }

  /** The records of a list that `read` accepts; a list that is no list is empty. */
  records<T>(value: unknown, read: (item: unknown, index: number) => T | null): T[] {
    if (value === undefined) return [];
    if (!Array.isArray(value)) {
      this.repairs++;
      return [];
    }
    const out: T[] = [];
    for (const [i, item] of value.entries()) {
      const record = read(item, i);
      if (record === null) this.repairs++;
      else out.push(record);
    }
    return out;
  }

  /** The record's id when it is text and not taken yet; null (the record is dropped) otherwise. */
  id(record: Data, taken: Set<string>): string | null {
    const id = record.id;
    if (!isText(id) || id === '' || taken.has(id)) return null;
    taken.add(id);
    return id;
  }
}

/** The same object shape as `defaults`, each leaf taken from `saved` when it has the leaf's type (numbers finite and within reach). */
function shaped<T>(check: Checker, saved: unknown, defaults: T): T {
  if (isData(defaults)) {
    const from = isData(saved) ? saved : {};
    if (saved !== undefined && !isData(saved)) check.repairs++;
    return Object.fromEntries(
      Object.entries(defaults).map(([key, value]) => [key, shaped(check, from[key], value)]),
    ) as T;
  }
  const ok = typeof defaults === 'number' ? isPosition : (value: unknown) => typeof value === typeof defaults;
  return check.value(saved, ok as (value: unknown) => value is T, defaults);
}

function fxOfSaved(check: Checker, saved: unknown): FxSettings {
  const fx = shaped(check, saved, defaultFx());
  fx.filter = clamp(fx.filter, -1, 1);
  return fx;
}

/** Point lists sorted by their position key; points that are not two finite numbers are dropped. */
function pointList<K extends 'r' | 'beat'>(
  check: Checker,
  saved: unknown,
  at: K,
): Array<Record<K | 'v', number>> | null {
  if (!Array.isArray(saved)) return null;
  const list = check.records(saved, (point) => {
    if (!isData(point)) return null;
    const [position, v] = [settle(point[at]), settle(point.v)];
    return isPosition(position) && isPosition(v) ? ({ [at]: position, v } as Record<K | 'v', number>) : null;
  });
  return list.sort((a, b) => a[at] - b[at]);
}

function linePoints(check: Checker, saved: unknown): LinePoint[] | undefined {
  if (saved === undefined) return undefined;
  const points = pointList(check, saved, 'r');
  if (!points) check.repairs++;
  return (points as unknown as LinePoint[] | null) ?? undefined;
}

function envOf(check: Checker, saved: unknown): Track['env'] | undefined {
  if (saved === undefined) return undefined;
  if (!isData(saved)) {
    check.repairs++;
    return undefined;
  }
  const env: Partial<Record<AutomationParam, readonly AutomationPoint[]>> = {};
  for (const [param, line] of Object.entries(saved)) {
    const points = (AUTOMATION_PARAMS as readonly string[]).includes(param) ? pointList(check, line, 'beat') : null;
    if (points) env[param as AutomationParam] = points as unknown as AutomationPoint[];
    else check.repairs++;
  }
  return env;
}

function trackOf(check: Checker, saved: unknown, index: number, ids: Set<string>): Track | null {
  if (!isData(saved)) return null;
  const id = check.id(saved, ids);
  if (id === null) return null;
  const track: Track = {
    id,
    name: check.value(saved.name, isText, `Track ${index + 1}`),
    color: check.value(saved.color, isText, TRACK_COLORS[index % TRACK_COLORS.length]!),
    volume: check.value(saved.volume, nonNegative, 1),
    pan: clamp(check.value(saved.pan, isFiniteNumber, 0), -1, 1),
    mute: check.value(saved.mute, isBoolean, false),
    solo: check.value(saved.solo, isBoolean, false),
    fx: fxOfSaved(check, saved.fx),
  };
  const env = envOf(check, saved.env);
  if (env) track.env = env;
  const envShow = check.optional(
    saved.envShow,
    (value): value is AutomationParam | null =>
      value === null || (AUTOMATION_PARAMS as readonly unknown[]).includes(value),
  );
  if (envShow !== undefined) track.envShow = envShow;
  const height = check.optional(saved.height, isFiniteNumber);
  if (height !== undefined) track.height = clamp(height, ...LANE_HEIGHT);
  const voice = check.optional(saved.voice, isBoolean);
  if (voice !== undefined) track.voice = voice;
  const takeOf = check.optional(saved.takeOf, isText);
  if (takeOf !== undefined) track.takeOf = takeOf;
  return track;
}

const isCurve = (value: unknown): value is CurveName => isText(value) && Object.hasOwn(CURVES, value);

function clipOf(check: Checker, saved: unknown, ids: Set<string>, trackIds: ReadonlySet<string>): Clip | null {
  if (!isData(saved)) return null;
  // A clip without a place on a known track, a start or a window of the file cannot be placed.
  if (!isText(saved.trackId) || !trackIds.has(saved.trackId) || !isText(saved.sourceId)) return null;
  const [startBeat, length] = [settle(saved.startBeat), settle(saved.length)];
  if (!isPosition(startBeat) || !positive(length)) return null;
  const id = check.id(saved, ids);
  if (id === null) return null;
  const clip: Clip = {
    id,
    trackId: saved.trackId,
    sourceId: saved.sourceId,
    startBeat,
    offset: check.value(saved.offset, nonNegative, 0),
    length,
    gain: check.value(saved.gain, nonNegative, 1),
  };
  // In the order the file lists them, so a loaded clip compares equal to one saved from it.
  const gainPts = linePoints(check, saved.gainPts);
  if (gainPts) clip.gainPts = gainPts;
  const pan = check.optional(saved.pan, isFiniteNumber);
  if (pan !== undefined) clip.pan = clamp(pan, -1, 1);
  const panPts = linePoints(check, saved.panPts);
  if (panPts) clip.panPts = panPts;
  for (const key of ['fadeIn', 'fadeOut'] as const) {
    const fade = check.optional(saved[key], nonNegative);
    if (fade !== undefined) clip[key] = fade;
  }
  for (const key of ['fadeInCurve', 'fadeOutCurve'] as const) {
    const curve = check.optional(saved[key], isCurve);
    if (curve !== undefined) clip[key] = curve;
  }
  const pitch = check.optional(saved.pitch, isFiniteNumber);
  if (pitch !== undefined) clip.pitch = clamp(Math.round(pitch), -12, 12);
  const reverse = check.optional(saved.reverse, isBoolean);
  if (reverse !== undefined) clip.reverse = reverse;
  const group = check.optional(saved.group, isText);
  if (group !== undefined) clip.group = group;
  return clip;
}

function tempoOf(check: Checker, saved: unknown, ids: Set<string>): TempoMarker | null {
  if (!isData(saved)) return null;
  const beat = settle(saved.beat);
  if (!isPosition(beat) || !within(PROJECT_BPM)(saved.bpm)) return null;
  const id = check.id(saved, ids);
  if (id === null) return null;
  const ramp = check.optional(saved.ramp, isBoolean);
  return ramp === undefined ? { id, beat, bpm: saved.bpm } : { id, beat, bpm: saved.bpm, ramp };
}

function markerOf(check: Checker, saved: unknown, ids: Set<string>): Marker | null {
  if (!isData(saved)) return null;
  const beat = settle(saved.beat);
  if (!nonNegative(beat)) return null;
  const id = check.id(saved, ids);
  if (id === null) return null;
  return { id, beat, name: check.value(saved.name, isText, '') };
}

function projectOf(check: Checker, saved: Data): ProjectState {
  const trackIds = new Set<string>();
  const tracks = check.records(saved.tracks, (track, i) => trackOf(check, track, i, trackIds));
  const clipIds = new Set<string>();
  const clips = check.records(saved.clips, (clip) => clipOf(check, clip, clipIds, trackIds));
  const tempoIds = new Set<string>();
  const tempos = check.records(saved.tempos, (marker) => tempoOf(check, marker, tempoIds));
  const markerIds = new Set<string>();
  const markers = check.records(saved.markers, (marker) => markerOf(check, marker, markerIds));
  const master: Master = { volume: 1, limiter: true };
  if (isData(saved.master)) {
    master.volume = check.value(saved.master.volume, nonNegative, 1);
    master.limiter = check.value(saved.master.limiter, isBoolean, true);
  } else if (saved.master !== undefined) check.repairs++;
  return {
    // 0 is how a project without a tempo was saved.
    bpm: saved.bpm === 0 ? 120 : check.value(saved.bpm, within(PROJECT_BPM), 120),
    beatsPerBar: check.value(
      saved.beatsPerBar,
      (value): value is number => Number.isInteger(value) && within([1, MAX_BEATS_PER_BAR])(value),
      4,
    ),
    tracks,
    clips,
    tempos,
    markers,
    master,
  };
}

function viewOf(check: Checker, saved: unknown): CheckedDocument['view'] {
  if (saved !== undefined && !isData(saved)) check.repairs++;
  const view: Data = isData(saved) ? saved : {};
  const out: CheckedDocument['view'] = {
    scrollX: check.value(view.scrollX, nonNegative, 0),
    scrollY: check.value(view.scrollY, nonNegative, 0),
    playhead: check.value(view.playhead, nonNegative, 0),
    metronomeOn: check.value(view.metronomeOn, isBoolean, false),
    loop: {},
  };
  // 0 or absent keeps the current zoom.
  const zoom = view.pxPerBeat === 0 ? undefined : check.optional(view.pxPerBeat, positive);
  if (zoom !== undefined) out.pxPerBeat = clamp(zoom, 1.5, 600);
  const snapMode = check.optional(view.snapMode, (value): value is SnapMode => SNAP_MODES.includes(value as SnapMode));
  if (snapMode) out.snapMode = snapMode;
  const stretchMode = check.optional(view.stretchMode, (value): value is StretchMode =>
    STRETCH_MODES.includes(value as StretchMode),
  );
  if (stretchMode) out.stretchMode = stretchMode;
  const volume = view.metronomeVol === null ? undefined : check.optional(view.metronomeVol, within([0, 1]));
  if (volume !== undefined) out.metronomeVol = volume;
  if (isData(view.loop)) {
    const on = check.optional(view.loop.on, isBoolean);
    if (on !== undefined) out.loop.on = on;
    for (const key of ['start', 'end'] as const) {
      const beat = check.optional(view.loop[key], nonNegative);
      if (beat !== undefined) out.loop[key] = beat;
    }
  } else if (view.loop !== undefined) check.repairs++;
  return out;
}

/** A beat map that the conversions can divide by: two anchors or more, strictly increasing in both. */
function beatMapOf(check: Checker, saved: unknown): BeatAnchor[] | null {
  if (saved === null || saved === undefined) return null;
  const map = anchorsOf(saved);
  if (!map) check.repairs++;
  return map;
}

function anchorsOf(value: unknown): BeatAnchor[] | null {
  if (!Array.isArray(value) || value.length < 2) return null;
  const map: BeatAnchor[] = [];
  for (const anchor of value) {
    if (!isData(anchor)) return null;
    const [t, beat] = [settle(anchor.t), settle(anchor.beat)];
    if (!isPosition(t) || !isPosition(beat)) return null;
    const last = map.at(-1);
    if (last && (t <= last.t || beat <= last.beat)) return null;
    map.push({ t, beat });
  }
  return map;
}

const isKey = (value: unknown): value is SavedSource['key'] & object =>
  isData(value) &&
  Number.isInteger(value.pc) &&
  within([0, 11])(value.pc) &&
  (value.mode === 'major' || value.mode === 'minor');

/** A bare file name: no folder part, nothing that leads out of the folder it is looked up in. */
export function isBareName(value: unknown): value is string {
  return (
    isText(value) && value !== '' && value !== '.' && value !== '..' && !/[\\/]/.test(value) && !value.includes('\0')
  );
}

// 0 is how "measured, no tempo found" is stored.
const fileTempo = (value: unknown): value is number => value === 0 || within(FILE_BPM)(value);

function sourceOf(check: Checker, saved: unknown, ids: Set<string>): SavedSource | null {
  if (!isData(saved)) return null;
  const id = check.id(saved, ids);
  if (id === null) return null;
  const path = check.nullable(saved.path, isText);
  const name = check.nullable(saved.name, isText) ?? path?.split(/[\\/]/).at(-1) ?? id;
  return {
    id,
    name,
    path: path ?? name,
    folder: check.nullable(saved.folder, isText),
    size: check.nullable(saved.size, nonNegative),
    lastModified: check.nullable(saved.lastModified, isFiniteNumber),
    serverPath: check.nullable(saved.serverPath, isText),
    bpm: check.nullable(saved.bpm, fileTempo),
    detectedBpm: check.nullable(saved.detectedBpm, fileTempo),
    firstBeat: check.nullable(saved.firstBeat, isPosition),
    detectedFirstBeat: check.nullable(saved.detectedFirstBeat, isPosition),
    markA: check.nullable(saved.markA, isPosition),
    beatmatch: check.nullable(saved.beatmatch, isBoolean),
    duration: check.nullable(saved.duration, positive),
    beatMap: beatMapOf(check, saved.beatMap),
    key: (() => {
      const key = check.nullable(saved.key, isKey);
      return key && { pc: key.pc, mode: key.mode };
    })(),
    stemOf: check.nullable(saved.stemOf, isText),
    loopKind: check.nullable(saved.loopKind, isText),
    absPath: check.nullable(saved.absPath, isText),
    projPath: check.nullable(saved.projPath, isBareName),
  };
}

/**
 * The project in `document`, checked through: null when it is not a project document (its `app`
 * is not "Kalvoren" or it has no `project` object). Never throws.
 */
export function checkProjectDocument(document: unknown): CheckedDocument | null {
  if (!isData(document) || document.app !== 'Kalvoren' || !isData(document.project)) return null;
  const check = new Checker();
  const project = projectOf(check, document.project);
  const view = viewOf(check, document.view);
  const sourceIds = new Set<string>();
  const sources = check.records(document.sources, (entry) => sourceOf(check, entry, sourceIds));
  const copyMedia = check.value(document.copyMedia, isBoolean, false);
  return { project, view, sources, copyMedia, repairs: check.repairs };
}
