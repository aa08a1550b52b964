// The stems of one song share one timing, so they never drift apart. A stem is known by the
// folder it lies in: stem separation names its folders "Song (4 stems)", "Song (6 stems fast,
// mp3)", "Song (vocals + instrumental) 2" and so on. Here: what is shared, how two timings
// compare, which folder a file belongs to and which stem is best to measure a song from.

import { stripExt } from './formats';
import type { BeatAnchor, Source } from './source';
import { isBeatMap } from './sourceTiming';

/** The fields that the stems of one song share. */
export const TIMING_FIELDS = ['bpm', 'detectedBpm', 'firstBeat', 'detectedFirstBeat', 'beatMap', 'beatmatch'] as const;
export type TimingField = (typeof TIMING_FIELDS)[number];

/** One song's timing, every field present: null where the source lacks it. */
export type SharedTiming = { readonly [K in TimingField]: NonNullable<Source[K]> | null };

export function pickTiming(src: Source): SharedTiming {
  return {
    bpm: src.bpm ?? null,
    detectedBpm: src.detectedBpm ?? null,
    firstBeat: src.firstBeat ?? null,
    detectedFirstBeat: src.detectedFirstBeat ?? null,
    beatMap: src.beatMap ?? null,
    beatmatch: src.beatmatch ?? null,
  };
}

/** Every shared field has the same JSON text in both, a missing one counting as null. */
export function sameTiming(a: Source | SharedTiming, b: Source | SharedTiming): boolean {
  return TIMING_FIELDS.every((field) => JSON.stringify(a[field] ?? null) === JSON.stringify(b[field] ?? null));
}

/**
 * Makes `src` take the timing; a field the timing lacks becomes 0 for the first beat, on for
 * beat matching and null otherwise.
 */
export function takeTiming(src: Source, timing: SharedTiming): void {
  src.bpm = timing.bpm;
  src.detectedBpm = timing.detectedBpm;
  src.firstBeat = timing.firstBeat ?? 0;
  src.detectedFirstBeat = timing.detectedFirstBeat;
  src.beatMap = timing.beatMap;
  src.beatmatch = timing.beatmatch ?? true;
}

/** The name of a stems folder. */
export const STEM_DIR_RE = /\((?:\d+ stems(?: fast)?|vocals \+ instrumental)(?:, mp3)?\)(?: \d+)?$/i;

/** Stem names, best to measure a song's timing from first. */
export const STEM_ORDER = ['drums', 'bass', 'other', 'instrumental', 'piano', 'guitar', 'vocals'] as const;

const SEPARATOR = /[\\/]/;

/** The path without its last component; null when it has none. */
function folderOf(path: string): string | null {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? null : path.slice(0, cut);
}

/** A drive letter with a colon and a separator, a leading slash, or a leading double backslash. */
export function isAbsolutePath(path: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('/') || path.startsWith('\\\\');
}

/**
 * A folder where the shared timing file may be read and written: absolute, without "." or ".."
 * components, and named as stem separation names its folders. A project or a folder carrying
 * another path can therefore never make the program write elsewhere.
 */
export function isStemFolder(dir: string): boolean {
  const parts = dir.split(SEPARATOR);
  return isAbsolutePath(dir) && !parts.some((part) => part === '.' || part === '..') && STEM_DIR_RE.test(parts.at(-1)!);
}

/** Where a file may say it lies, beyond its timing. */
export type StemPlaces = Source & {
  readonly stemOf?: string | null;
  readonly absPath?: string;
  readonly serverPath?: string;
  readonly file: { readonly path?: string } | null;
  readonly folder: string | null;
  readonly path: string;
};

/**
 * The stems folder the file belongs to, or null: its `stemOf` when that is a stems folder,
 * else the folder of the first of its paths (on disk, of the file, where the program saved it,
 * in the library) that has one whose name matches.
 */
export function stemDir(src: StemPlaces): string | null {
  if (src.stemOf && isStemFolder(src.stemOf)) return src.stemOf;
  const libraryPath = src.folder ? `${src.folder}/${src.path}` : src.path;
  for (const path of [src.absPath, src.file?.path, src.serverPath, libraryPath]) {
    const dir = path === undefined ? null : folderOf(path);
    if (dir !== null && STEM_DIR_RE.test(dir.split(SEPARATOR).at(-1)!)) return dir;
  }
  return null;
}

/** The position of the file's stem name in `STEM_ORDER`, 99 for none: the lowest is measured. */
export function stemRank(src: Source & { readonly name: string }): number {
  const name = stripExt(src.name).toLowerCase();
  const rank = STEM_ORDER.findIndex((stem) => name === stem || name.startsWith(`${stem} `));
  return rank < 0 ? 99 : rank;
}

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

const TIMING_CHECKS: Readonly<Record<TimingField, (v: unknown) => boolean>> = {
  bpm: (v) => isNumber(v) && v > 0,
  detectedBpm: isNumber,
  firstBeat: isNumber,
  detectedFirstBeat: isNumber,
  beatMap: isBeatMap,
  beatmatch: (v) => typeof v === 'boolean',
};

/**
 * The timing stored in a folder's "kalvoren.json", or null when the text does not parse, has no
 * tempo, or has a field of the wrong kind (which could break the timing of every stem).
 */
export function parseSharedTiming(text: string): SharedTiming | null {
  let stored: unknown;
  try {
    stored = JSON.parse(text.replace(/^\uFEFF/, ''));
  } catch {
    return null;
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return null;
  const fields = stored as Record<string, unknown>;
  const timing: Record<string, unknown> = {};
  for (const field of TIMING_FIELDS) {
    const value = fields[field] ?? null;
    if (value !== null && !TIMING_CHECKS[field](value)) return null;
    timing[field] = field === 'beatMap' && value ? (value as BeatAnchor[]).map(({ t, beat }) => ({ t, beat })) : value;
  }
  return timing.bpm === null ? null : (timing as SharedTiming);
}

/** The text of a folder's "kalvoren.json": the song the timing was taken from and the timing. */
export function sharedTimingText(song: string, timing: SharedTiming): string {
  return JSON.stringify({ song, ...timing }, null, 1);
}
