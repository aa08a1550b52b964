// A tool's results as the editor takes them: each file becomes a library song that carries the
// original's timing, and all of them go onto new tracks right under the original clip's track as
// one undo step, each with copies of the clip and of the other selected clips of that song.

import { addFilesToLibrary } from '../audio/library';
import { ensureDecoded } from '../audio/decoding';
import type { KeyRecord } from '../audio/musicalKey';
import { bytesFile } from '../audio/audioFiles';
import { writeStemTiming } from '../audio/sharedTiming';
import { addCopies, copyClip } from '../edit/clipCopies';
import { edit } from '../edit/editPath';
import { requestStretches } from '../edit/stretchRequests';
import { addTrack } from '../edit/tracks';
import { state, type Clip } from '../model/project';
import type { Source } from '../model/source';
import { pickTiming, stemDir, takeTiming } from '../model/stemTiming';
import { currentProject, type ToolRun } from './toolRun';

/** How a result file joins the library. */
export interface ResultFile {
  readonly bytes: ArrayBuffer;
  /** Its file name ("vocals.wav"). */
  readonly name: string;
  /** Its path in the library ("Stems/Song (4 stems)/vocals.wav"). */
  readonly libraryPath: string;
  /** Where the host saved it. */
  readonly serverPath: string;
  /** The musical key to give it; undefined leaves it to be detected. */
  readonly key?: KeyRecord | null;
  /** The stems folder it belongs to; stems find theirs by their path. */
  readonly stemOf?: string | null;
}

/**
 * The result as a decoded library song with the original's timing, so that it stays in time
 * without being measured. A stem also makes that timing its folder's shared timing.
 */
export async function resultSource(original: Source, result: ResultFile): Promise<Source> {
  const [src] = addFilesToLibrary([
    { file: bytesFile(result.name, result.bytes, Date.now(), result.serverPath), path: result.libraryPath },
  ]);
  const made = src!;
  takeTiming(made, pickTiming(original));
  made.markA = original.markA ?? null;
  made.serverPath = result.serverPath;
  made.analyzed = true;
  if (result.key !== undefined) made.key = result.key;
  if (result.stemOf !== undefined) {
    if (result.stemOf === null) delete made.stemOf;
    else made.stemOf = result.stemOf;
  }
  await ensureDecoded(made);
  const dir = stemDir(made);
  if (result.stemOf === undefined && dir !== null) await writeStemTiming(dir, made);
  return made;
}

/** One new track of results. */
export interface PlacedResult {
  readonly name: string;
  readonly color: string;
  readonly src: Source;
  /** Linear track volume; absent leaves the default. */
  readonly volume?: number;
  readonly pan?: number;
}

/**
 * Puts the results on new tracks under the clip's track, in the order given. A clip moved during
 * the run is followed; a deleted one is placed where it was, and then nothing is muted. After
 * another project was opened the results are only in the library. Answers the new tracks' ids.
 */
export function placeResults(run: ToolRun, results: readonly PlacedResult[], muteOriginal: boolean): string[] {
  if (run.project !== currentProject() || results.length === 0) return [];
  const live = state.clips.find((c) => c.id === run.clip.id);
  const others = run.alsoSelected.flatMap((id) => state.clips.filter((c) => c.id === id));
  const originals: Readonly<Clip>[] = [live ?? run.clip, ...others];
  const anchor = state.tracks.findIndex((t) => t.id === (live ?? run.clip).trackId);
  let at = anchor < 0 ? state.tracks.length : anchor + 1;
  return edit({ tracks: true, clips: true, sources: true, selection: true }, () => {
    const made: Clip[] = [];
    const ids = results.map((result) => {
      const track = addTrack(result.name, at++);
      track.color = result.color;
      if (result.volume !== undefined) track.volume = result.volume;
      if (result.pan !== undefined) track.pan = result.pan;
      made.push(...addCopies(originals.map((c) => copyClip(c, { trackId: track.id, sourceId: result.src.id }))));
      return track.id;
    });
    if (muteOriginal && live) {
      const muted = new Set(originals.filter((c) => c !== run.clip).map((c) => c.trackId));
      for (const track of state.tracks) if (muted.has(track.id)) track.mute = true;
    }
    requestStretches(made);
    return ids;
  });
}

/** Places the results once all are decoded, so none plays silent for want of its samples. */
export async function placeDecoded(run: ToolRun, results: readonly PlacedResult[], mute: boolean): Promise<string[]> {
  await Promise.all(results.map((result) => ensureDecoded(result.src)));
  return placeResults(run, results, mute);
}
