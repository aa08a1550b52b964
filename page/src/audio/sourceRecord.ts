// The record of one audio file that the editor knows: the timing fields of the model's Source,
// and here everything else about the file, its decoded audio and its analysis.

import type { AudioFile } from './audioFiles';
import type { DecodedAudio } from './decodedAudio';
import type { KeyRecord } from './musicalKey';
import type { Source } from '../model/source';
import type { FileSec } from '../model/units';

/** A time-stretched copy of a source and the second of the file where it begins. */
export interface StretchCopy {
  readonly buffer: DecodedAudio;
  readonly start: FileSec;
}

declare module '../model/source' {
  interface Source {
    /** Null only on a placeholder for a missing file. */
    file: AudioFile | null;
    /** Inside the library folder with "/" between parts, or the bare file name. */
    path: string;
    /** Name of the library folder the file came from. */
    folder: string | null;
    name: string;
    size: number;
    lastModified: number;
    /** Seconds; known from the first decode or the analysis cache. */
    duration: number | null;
    /** Absent = not detected yet; null = no key found. */
    key?: KeyRecord | null;
    /** Absent = never examined for loop information; null = examined, not a loop. */
    loopKind?: string | null;
    /** May be dropped to save memory and decoded again. */
    buffer: DecodedAudio | null;
    /** Waveform overview, one value per 1/200 s. */
    peaks: Float32Array | null;
    /** Tempo and key analysis finished, or came from the cache. */
    analyzed: boolean;
    /** The file could not be read or decoded. */
    error: boolean;
    stretches: Map<string, StretchCopy>;
    stretchPending: Set<string>;
    reversed?: DecodedAudio;
    /** Preview handle. */
    url: string | null;
    /** A placeholder for a file that a project names but that was not found. */
    missing?: boolean;
    /** Where the file was found on disk. */
    absPath?: string;
    /** Where a file the program made (stem, bounce, recording) was saved. */
    serverPath?: string;
    /** The stems folder the file belongs to. */
    stemOf?: string;
  }
}

/** What a newly found file takes over from the placeholder it replaces. */
export const TEMPO_FIELDS = [
  'bpm',
  'detectedBpm',
  'firstBeat',
  'detectedFirstBeat',
  'markA',
  'beatmatch',
  'serverPath',
  'beatMap',
  'key',
  'stemOf',
  'loopKind',
] as const satisfies ReadonlyArray<keyof Source>;

/** What a record says about its file. */
type FileDetails = Pick<AudioFile, 'name' | 'size' | 'lastModified'>;

/** A record with the defaults: not decoded, not analysed. */
export function newSourceRecord(id: string, file: AudioFile, path: string, folder: string | null): Source {
  return recordOf(id, file, file, path, folder);
}

/**
 * The record of a file that a project names but that was not found: no file, no audio, nothing to
 * analyse. Its clips keep their places and stay silent until the file turns up.
 */
export function missingSourceRecord(id: string, details: FileDetails, path: string, folder: string | null): Source {
  return { ...recordOf(id, null, details, path, folder), missing: true, analyzed: true };
}

function recordOf(
  id: string,
  file: AudioFile | null,
  details: FileDetails,
  path: string,
  folder: string | null,
): Source {
  return {
    id,
    file,
    path,
    folder,
    name: details.name,
    size: details.size,
    lastModified: details.lastModified,
    duration: null,
    bpm: null,
    detectedBpm: null,
    firstBeat: 0,
    detectedFirstBeat: null,
    markA: null,
    beatmatch: true,
    buffer: null,
    peaks: null,
    analyzed: false,
    error: false,
    stretches: new Map(),
    stretchPending: new Set(),
    url: null,
  };
}
