// The project in memory: tempo, tracks, clips, markers and the master channel. Everything here is
// saved in the project file and in every undo snapshot.

import type { CurveName } from './curves';
import { defaultFx, type FxSettings } from './effects';
import { newId } from './ids';
import type { Beats, FileSec } from './units';

/** A point of a clip's gain or pan line: `r` beats from the clip's start. */
export interface LinePoint {
  readonly r: Beats;
  readonly v: number;
}
/** Point lists are replaced, never changed in place, so copies of a clip may share one. */
export type PointList = readonly LinePoint[];

export interface AutomationPoint {
  readonly beat: Beats;
  readonly v: number;
}
export type AutomationParam = 'volume' | 'pan' | 'filter' | 'bass' | 'treble' | 'echo' | 'reverb';

export interface Track {
  id: string;
  name: string;
  color: string;
  /** Linear gain; 0 is silence. */
  volume: number;
  /** −1 left … 1 right. */
  pan: number;
  mute: boolean;
  solo: boolean;
  fx: FxSettings;
  env?: Partial<Record<AutomationParam, readonly AutomationPoint[]>>;
  envShow?: AutomationParam | null;
  /** Lane height in pixels, 48–360; absent = 104. */
  height?: number;
  voice?: boolean;
  /** On a loop-recording take track: the comp track it belongs to. */
  takeOf?: string;
}

/** A window of one audio file placed on one track. */
export interface Clip {
  id: string;
  trackId: string;
  sourceId: string;
  startBeat: Beats;
  /** Where in the file the window begins. */
  offset: FileSec;
  /** How much of the file the window holds. */
  length: FileSec;
  /** Linear, 0 … +12 dB. */
  gain: number;
  gainPts?: PointList;
  pan?: number;
  panPts?: PointList;
  fadeIn?: Beats;
  fadeOut?: Beats;
  fadeInCurve?: CurveName;
  fadeOutCurve?: CurveName;
  /** Semitones −12 … 12. */
  pitch?: number;
  reverse?: boolean;
  group?: string;
}

/**
 * A tempo change. Markers and the marker list are never changed in place: an edit replaces the
 * marker and assigns a new list to `state.tempos`, which is how the tempo map notices it.
 */
export interface TempoMarker {
  readonly id: string;
  /** > 0; a marker at beat 0 or before takes no part in the tempo map. */
  readonly beat: Beats;
  readonly bpm: number;
  /** Glide into this tempo from the previous point instead of jumping. */
  readonly ramp?: boolean;
}

export interface Marker {
  id: string;
  beat: Beats;
  name: string;
}

export interface Master {
  volume: number;
  limiter: boolean;
}

export interface ProjectState {
  /** Tempo from beat 0 until the first tempo marker. */
  bpm: number;
  beatsPerBar: number;
  tracks: Track[];
  clips: Clip[];
  /** In no particular order. */
  tempos: readonly TempoMarker[];
  markers: Marker[];
  master: Master;
}

export function newProjectState(): ProjectState {
  return {
    bpm: 120,
    beatsPerBar: 4,
    tracks: [],
    clips: [],
    tempos: [],
    markers: [],
    master: { volume: 1, limiter: true },
  };
}

/** Freezes a tempo list and its markers, so the list can only be replaced, never changed in place. */
function frozenTempos(list: readonly TempoMarker[]): readonly TempoMarker[] {
  for (const marker of list) Object.freeze(marker);
  return Object.freeze(list);
}

/**
 * The one project of the editor page; replaced as a whole with `replaceState`.
 *
 * The tempo map keeps its segments for the list of tempo markers it was built from. Every list
 * assigned here is frozen with its markers, so an in-place change throws at once instead of
 * leaving the tempo map and every conversion stale.
 */
export const state: ProjectState = (() => {
  const fresh = newProjectState();
  let tempos = frozenTempos(fresh.tempos);
  return Object.defineProperty(fresh, 'tempos', {
    enumerable: true,
    get: () => tempos,
    set: (list: readonly TempoMarker[]) => {
      tempos = frozenTempos(list);
    },
  });
})();

/** Loads another project (a new one, an opened file, an undo step) into `state`. */
export function replaceState(next: ProjectState): void {
  Object.assign(state, next);
}

export const TRACK_COLORS = [
  '#4fb3ff',
  '#ff8a4f',
  '#7ddc6f',
  '#c792ff',
  '#ffd84f',
  '#ff5f8a',
  '#4fe0d0',
  '#a0a8ff',
] as const;

// Never reset, not even by a new or opened project, so colours keep rotating from project to project.
let colorCounter = 0;

export function nextTrackColor(): string {
  return TRACK_COLORS[colorCounter++ % TRACK_COLORS.length]!;
}

/** A new track with every default; not yet in `state.tracks`. */
export function makeTrack(): Track {
  return {
    id: newId('t'),
    name: `Track ${state.tracks.length + 1}`,
    color: nextTrackColor(),
    volume: 1,
    pan: 0,
    mute: false,
    solo: false,
    fx: defaultFx(),
  };
}

export function makeTempoMarker(beat: Beats, bpm: number, ramp = false): TempoMarker {
  return ramp ? { id: newId('tm'), beat, bpm, ramp } : { id: newId('tm'), beat, bpm };
}
