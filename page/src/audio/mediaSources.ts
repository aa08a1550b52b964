// Audio the editor made itself (bounces, recordings): saved as a 24-bit WAV under the stems
// root's "Recordings" or "Bounces" folder and added to the library as "{kind}/{file name}". When
// it cannot be written it is kept in memory, and the message says so; saving the project tries
// again (its own folder, then beside the project), so it is never lost without a word.

import { bytesFile } from './audioFiles';
import { channelsOf, type DecodedAudio } from './decodedAudio';
import { ensureDecoded } from './decoding';
import { addFilesToLibrary } from './library';
import { encodeWav } from './wavFile';
import { basename, desktop, join, type MediaKind } from '../../desktop';
import { mediaTiming, UNMATCHED } from '../model/mediaTiming';
import { toast } from '../model/messages';
import type { Source } from '../model/source';
import { currentTempoMap } from '../model/tempoMap';
import type { Beats } from '../model/units';

interface Unwritten {
  readonly src: Source;
  readonly kind: MediaKind;
  readonly name: string;
  readonly bytes: Uint8Array<ArrayBuffer>;
}

/** The made audio that exists only in memory, by source id. */
const unwritten = new Map<string, Unwritten>();

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function saveMedia(kind: MediaKind, name: string, bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  if (!desktop) throw new Error('only the desktop program saves files');
  return desktop.stems.saveMedia(kind, name, bytes);
}

/**
 * Saves `audio` and adds it as a library song. With `beatsFrom`, the timeline beat it was made
 * from, it is beat-matched to the grid it was made on; without, it plays at its own speed.
 */
export async function addMediaSource(
  audio: DecodedAudio,
  kind: MediaKind,
  name: string,
  beatsFrom?: Beats,
): Promise<Source> {
  const bytes = encodeWav(channelsOf(audio), audio.sampleRate, 24);
  let path: string | null = null;
  let failure = '';
  try {
    path = await saveMedia(kind, name, bytes);
  } catch (error) {
    failure = reason(error);
  }
  const fileName = path ? basename(path) : `${name}.wav`;
  const file = bytesFile(fileName, bytes.buffer, Date.now(), path ?? undefined);
  const [src] = addFilesToLibrary([{ file, path: `${kind}/${fileName}` }]);
  const made = src!;
  const duration = audio.length / audio.sampleRate;
  const timing = beatsFrom === undefined ? UNMATCHED : mediaTiming(currentTempoMap(), beatsFrom, duration);
  Object.assign(made, timing, { detectedBpm: timing.bpm, duration, analyzed: true });
  if (path) made.serverPath = path;
  else {
    unwritten.set(made.id, { src: made, kind, name, bytes });
    toast(`“${fileName}” could not be saved (${failure}). It is only in memory: save the project to keep it.`);
  }
  await ensureDecoded(made);
  return made;
}

/** The names of the made audio that is only in memory. */
export function unwrittenMedia(): string[] {
  return [...unwritten.values()].map((u) => u.src.name);
}

/**
 * Tries again to write the audio that is only in memory: into its own folder, else into
 * `besideDir` (the project's folder). Answers the file names that could still not be written.
 */
export async function writeUnwrittenMedia(besideDir: string): Promise<string[]> {
  for (const [id, u] of unwritten) {
    try {
      u.src.serverPath = await saveMedia(u.kind, u.name, u.bytes);
      unwritten.delete(id);
      continue;
    } catch {
      // Its folder still refuses: beside the project, then.
    }
    const beside = join(besideDir, u.src.name);
    try {
      await desktop!.saveFile(beside, u.bytes);
      u.src.absPath = beside;
      unwritten.delete(id);
    } catch {
      // Said by the caller, with the others.
    }
  }
  return unwrittenMedia();
}
