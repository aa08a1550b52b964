// What a tool run keeps from the moment it starts: the clip (as it was), its song, the other
// selected clips of that song, and which project it was started in. The run goes on while the
// user edits, closes the dialog or opens another project; placing its results reads these.

import { ensureDecoded } from '../audio/decoding';
import { channelsOf } from '../audio/decodedAudio';
import { encodeWav } from '../audio/wavFile';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import type { Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import { projectReplacing } from '../model/session';
import type { Source } from '../model/source';

/** How often a running tool is asked how far it is. */
export const POLL_MS = 700;

export interface ToolRun {
  /** A copy of the clip as it was when the run started. */
  readonly clip: Readonly<Clip>;
  readonly src: Source;
  /** The other selected clips of the same song, by id. */
  readonly alsoSelected: readonly string[];
  /** The project the run was started in (see `projectCount`). */
  readonly project: number;
}

/** Counts the projects opened or started since the page loaded. */
let projects = 0;
let counting: (() => void) | null = null;

export function currentProject(): number {
  counting ??= projectReplacing.listen(() => projects++);
  return projects;
}

/** The song a clip plays; null when it is not in the source table. */
export function songOf(clip: Readonly<Clip>): Source | null {
  return editor.sources.get(clip.sourceId) ?? null;
}

/** The song's name as the dialogs show it and the tools are sent it. */
export function songName(src: Source): string {
  return stripExt(src.name);
}

export function beginRun(clip: Readonly<Clip>, src: Source): ToolRun {
  const alsoSelected = selectedClips()
    .filter((c) => c.id !== clip.id && c.sourceId === src.id)
    .map((c) => c.id);
  return { clip: { ...clip }, src, alsoSelected, project: currentProject() };
}

/** The song's prepared copy: its decoded audio as a 32-bit float WAV, with that WAV's SHA-1. */
export interface SongWav {
  readonly srcId: string;
  readonly bytes: Uint8Array<ArrayBuffer>;
  /** 40 lower-case hex digits; null when no digest could be made. */
  readonly digest: string | null;
}

async function sha1(bytes: Uint8Array<ArrayBuffer>): Promise<string | null> {
  try {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-1', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  } catch {
    // Without a digest the earlier results cannot be looked up; separating still works.
    return null;
  }
}

/** The whole song, decoded, as the 32-bit float WAV bytes the tools are sent. */
export async function songWavBytes(src: Source): Promise<Uint8Array<ArrayBuffer>> {
  const audio = await ensureDecoded(src);
  return encodeWav(channelsOf(audio), audio.sampleRate, 32);
}

let stemWav: SongWav | null = null;
let preparing: Promise<SongWav> | null = null;

/** The prepared copy of `src`, made once and kept until `dropStemWav`. */
export function stemWavFor(src: Source): Promise<SongWav> {
  if (stemWav?.srcId === src.id) return Promise.resolve(stemWav);
  if (!preparing) {
    preparing = (async () => {
      const bytes = await songWavBytes(src);
      return { srcId: src.id, bytes, digest: await sha1(bytes) };
    })().finally(() => (preparing = null));
    void preparing.then(
      (made) => (stemWav = made),
      () => undefined,
    );
  }
  return preparing.then((made) => (made.srcId === src.id ? made : stemWavFor(src)));
}

export function dropStemWav(): void {
  stemWav = null;
}
