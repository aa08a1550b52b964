// The project's JSON document, as saved in project files and in the autosave record: the
// arrangement, the view and the songs it uses. Every record is written key by key in a fixed
// order, whatever order its fields were made in, so that two saves of one project are the same
// text; optional fields that are absent are left out.

import { editor, type ViewState } from './editor';
import type { FxSettings } from './effects';
import { state, type Clip, type Marker, type Master, type PointList, type TempoMarker, type Track } from './project';
import { session } from './session';
import type { BeatAnchor, Source } from './source';

/** The timing and identity fields of a song, saved with every song a clip uses, in this order. */
export const SAVED_SRC_FIELDS = [
  'name',
  'path',
  'folder',
  'size',
  'lastModified',
  'serverPath',
  'bpm',
  'detectedBpm',
  'firstBeat',
  'detectedFirstBeat',
  'markA',
  'beatmatch',
  'duration',
  'beatMap',
  'key',
  'stemOf',
  'loopKind',
] as const;

/** A song as the document lists it. */
export interface SavedSource {
  readonly id: string;
  readonly name: string;
  /** Inside its library folder, or the bare file name. */
  readonly path: string;
  readonly folder: string | null;
  readonly size: number | null;
  readonly lastModified: number | null;
  readonly serverPath: string | null;
  readonly bpm: number | null;
  readonly detectedBpm: number | null;
  readonly firstBeat: number | null;
  readonly detectedFirstBeat: number | null;
  readonly markA: number | null;
  readonly beatmatch: boolean | null;
  readonly duration: number | null;
  readonly beatMap: readonly BeatAnchor[] | null;
  readonly key: { readonly pc: number; readonly mode: 'major' | 'minor' } | null;
  readonly stemOf: string | null;
  readonly loopKind: string | null;
  /** Where the file was on the computer that saved it. */
  readonly absPath: string | null;
  /** The file name of its copy in the project's folder. */
  readonly projPath: string | null;
}

export interface SavedProject {
  readonly bpm: number;
  readonly beatsPerBar: number;
  readonly tracks: readonly Track[];
  readonly clips: readonly Clip[];
  readonly tempos: readonly TempoMarker[];
  readonly markers: readonly Marker[];
  readonly master: Master;
}

export interface ProjectDocument {
  readonly app: 'Kalvoren';
  readonly version: 1;
  /** ISO 8601 in UTC with milliseconds. */
  readonly savedAt: string;
  readonly copyMedia: boolean;
  readonly project: SavedProject;
  readonly view: ViewState;
  readonly sources: readonly SavedSource[];
}

/** Where a song is on disk: its file, else where the program saved it, else where it was opened from. */
export function diskPathOf(src: Source): string | null {
  return src.file?.path ?? src.serverPath ?? src.absPath ?? null;
}

const points = (list: PointList) => list.map(({ r, v }) => ({ r, v }));

function fxData(fx: FxSettings): FxSettings {
  const { eq, echo, reverb, vocal } = fx;
  return {
    eq: { bass: eq.bass, treble: eq.treble },
    filter: fx.filter,
    echo: { on: echo.on, time: echo.time, feedback: echo.feedback, mix: echo.mix },
    reverb: { on: reverb.on, size: reverb.size, mix: reverb.mix },
    vocal: { preset: vocal.preset, amount: vocal.amount },
  };
}

/** Writes the optional fields of `record` that are present, in the order given. */
function withOptional<T extends object, K extends keyof T>(
  out: Record<string, unknown>,
  record: T,
  keys: readonly K[],
  write: (key: K, value: NonNullable<T[K]>) => unknown = (_, value) => value,
): void {
  for (const key of keys) {
    const value = record[key];
    if (value === undefined) continue;
    out[key as string] = value === null ? null : write(key, value);
  }
}

function trackData(track: Track): Track {
  const out: Record<string, unknown> = {
    id: track.id,
    name: track.name,
    color: track.color,
    volume: track.volume,
    pan: track.pan,
    mute: track.mute,
    solo: track.solo,
    fx: fxData(track.fx),
  };
  withOptional(out, track, ['env', 'envShow', 'height', 'voice', 'takeOf'], (key, value) =>
    key === 'env'
      ? Object.fromEntries(
          Object.entries(value as NonNullable<Track['env']>).map(([param, line]) => [
            param,
            line?.map(({ beat, v }) => ({ beat, v })),
          ]),
        )
      : value,
  );
  return out as unknown as Track;
}

const CLIP_OPTIONAL = [
  'gainPts',
  'pan',
  'panPts',
  'fadeIn',
  'fadeOut',
  'fadeInCurve',
  'fadeOutCurve',
  'pitch',
  'reverse',
  'group',
] as const satisfies ReadonlyArray<keyof Clip>;

function clipData(clip: Clip): Clip {
  const out: Record<string, unknown> = {
    id: clip.id,
    trackId: clip.trackId,
    sourceId: clip.sourceId,
    startBeat: clip.startBeat,
    offset: clip.offset,
    length: clip.length,
    gain: clip.gain,
  };
  withOptional(out, clip, CLIP_OPTIONAL, (key, value) =>
    key === 'gainPts' || key === 'panPts' ? points(value as PointList) : value,
  );
  return out as unknown as Clip;
}

function tempoData(marker: TempoMarker): TempoMarker {
  const out: Record<string, unknown> = { id: marker.id, beat: marker.beat, bpm: marker.bpm };
  withOptional(out, marker, ['ramp']);
  return out as unknown as TempoMarker;
}

function viewData(): ViewState {
  const { loop } = editor;
  return {
    pxPerBeat: editor.pxPerBeat,
    scrollX: editor.scrollX,
    scrollY: editor.scrollY,
    playhead: editor.playhead,
    loop: { on: loop.on, start: loop.start, end: loop.end },
    snapMode: editor.snapMode,
    stretchMode: editor.stretchMode,
    metronomeOn: editor.metronomeOn,
    metronomeVol: editor.metronomeVol,
  };
}

function sourceData(src: Source, projPath: string | null): SavedSource {
  return {
    id: src.id,
    name: src.name ?? null,
    path: src.path ?? null,
    folder: src.folder ?? null,
    size: src.size ?? null,
    lastModified: src.lastModified ?? null,
    serverPath: src.serverPath ?? null,
    bpm: src.bpm ?? null,
    detectedBpm: src.detectedBpm ?? null,
    firstBeat: src.firstBeat ?? null,
    detectedFirstBeat: src.detectedFirstBeat ?? null,
    markA: src.markA ?? null,
    beatmatch: src.beatmatch ?? null,
    duration: src.duration ?? null,
    beatMap: src.beatMap ? src.beatMap.map(({ t, beat }) => ({ t, beat })) : null,
    key: src.key ? { pc: src.key.pc, mode: src.key.mode } : null,
    stemOf: src.stemOf ?? null,
    loopKind: src.loopKind ?? null,
    absPath: diskPathOf(src),
    projPath,
  };
}

/** The known songs that clips use, each once, in the order the clip list first uses them. */
export function usedSources(): Source[] {
  const used = new Map<string, Source>();
  for (const clip of state.clips) {
    const src = editor.sources.get(clip.sourceId);
    if (src && !used.has(src.id)) used.set(src.id, src);
  }
  return [...used.values()];
}

/**
 * The JSON document of the current project. `copies` gives, by source id, the file name of each
 * song's copy in the project's folder; without it no song has one.
 */
export function projectData(copies: ReadonlyMap<string, string> = new Map()): ProjectDocument {
  return {
    app: 'Kalvoren',
    version: 1,
    savedAt: new Date().toISOString(),
    copyMedia: session.projectCopyMedia,
    project: {
      bpm: state.bpm,
      beatsPerBar: state.beatsPerBar,
      tracks: state.tracks.map(trackData),
      clips: state.clips.map(clipData),
      tempos: state.tempos.map(tempoData),
      markers: state.markers.map(({ id, beat, name }) => ({ id, beat, name })),
      master: { volume: state.master.volume, limiter: state.master.limiter },
    },
    view: viewData(),
    sources: usedSources().map((src) => sourceData(src, copies.get(src.id) ?? null)),
  };
}
