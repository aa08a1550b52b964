// The timing fields of an audio source: what the conversions read from a file's record. The
// whole record belongs to the audio sources; they add their fields to `Source` by declaration
// merging, so the source table keeps one type.

import type { FileSec } from './units';

/** A file's own tempo is kept within these. */
export const MIN_FILE_BPM = 20;
export const MAX_FILE_BPM = 400;

/** A beat-map anchor: source beat `beat` lies at `t` seconds of the file. */
export interface BeatAnchor {
  readonly t: FileSec;
  readonly beat: number;
}

export interface Source {
  /** Key of the source table. */
  readonly id: string;
  /** The file's own tempo; null or 0 = unknown. */
  bpm: number | null;
  /** Where the file's beat 0 lies when it has no beat map; absent = 0. */
  firstBeat?: FileSec;
  /** Counts with 2 or more anchors, strictly increasing in both `t` and `beat`. */
  beatMap?: readonly BeatAnchor[] | null;
  /** Whether the file locks to the project's beat grid. */
  beatmatch: boolean;
  detectedBpm?: number | null;
  detectedFirstBeat?: FileSec | null;
  /** The first manual downbeat mark. */
  markA?: FileSec | null;
}
