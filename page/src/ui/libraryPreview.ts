// The library's preview player: a whole song played by the web view's own media element, outside
// the mixer (no tracks, effects or master chain). Each song's file is prepared once, as a blob
// address of its bytes, and kept for later previews within a memory bound.

import { channelsOf } from '../audio/decodedAudio';
import { ensureDecoded } from '../audio/decoding';
import { isUsed } from '../audio/sources';
import { encodeWav } from '../audio/wavFile';
import { Announcer } from '../model/announcer';
import { toast } from '../model/messages';
import type { Source } from '../model/source';
import { PreviewMemory } from './previewMemory';

const CANNOT_PREVIEW = 'This file cannot be previewed';

/** The web views' media elements do not all read AIFF: it is played as a WAV copy. */
const AIFF_NAME = /\.aiff?$/i;

/**
 * Prepared files kept in memory at most. Every song previewed keeps its bytes for the next time;
 * past this, the least recently previewed give theirs back (a four-minute MP3 holds about 10 MB,
 * the WAV copy of a four-minute AIFF about 40 MB). Dropped and picked files cost nothing here:
 * their addresses point at the file itself.
 */
export const PREVIEW_MEMORY_BYTES = 256 * 1024 * 1024;

/** The song loaded in the player. */
export let previewSrc: Source | null = null;

/** A song's preview started or stopped: its row's button follows. */
export const previewChanged = new Announcer<Source>();

let player: HTMLAudioElement | null = null;
/** Bumped by every click, so a slow read of an earlier click never takes the player over. */
let latestRequest = 0;
const prepared = new PreviewMemory<Source>(PREVIEW_MEMORY_BYTES);
const preparing = new Map<Source, Promise<string>>();

function thePlayer(): HTMLAudioElement {
  if (player) return player;
  const el = new Audio();
  el.preload = 'auto';
  const changed = () => {
    if (previewSrc) previewChanged.announce(previewSrc);
  };
  el.addEventListener('play', changed);
  el.addEventListener('pause', changed);
  el.addEventListener('error', () => {
    if (previewSrc) toast(CANNOT_PREVIEW);
  });
  player = el;
  return el;
}

/** This song is in the player and playing. */
export function isPreviewing(src: Source): boolean {
  return src === previewSrc && !!player && !player.paused;
}

/** Seconds into the song in the player. */
export function previewTime(): number {
  return player?.currentTime ?? 0;
}

/** This song is in the player; the analysis keeps its decoded audio. */
export function isPreviewed(src: Source): boolean {
  return src === previewSrc;
}

/** Main playback starts: the preview makes way. */
export function pausePreview(): void {
  player?.pause();
}

async function wavCopyOfAiff(src: Source): Promise<Blob> {
  const decoded = await ensureDecoded(src);
  const bytes = encodeWav(channelsOf(decoded), decoded.sampleRate, 16);
  if (!isUsed(src)) src.buffer = null;
  return new Blob([bytes], { type: 'audio/wav' });
}

/** The song's file as the player reads it, and the bytes it holds in memory. */
async function playableFile(src: Source): Promise<{ blob: Blob; held: number }> {
  const file = src.file;
  if (!file) throw new Error(`${src.name} is missing`);
  if (AIFF_NAME.test(src.name)) {
    const blob = await wavCopyOfAiff(src);
    return { blob, held: blob.size };
  }
  // A dropped or picked file is a Blob already: its address reads the file, nothing is copied.
  if (file instanceof Blob) return { blob: file, held: 0 };
  const bytes = await file.arrayBuffer();
  return { blob: new Blob([bytes]), held: bytes.byteLength };
}

/** Marks the song as just previewed; the oldest prepared files past the bound are given back. */
function keep(src: Source, held?: number): void {
  for (const old of prepared.use(src, held, (other) => other === previewSrc)) {
    if (old.url) URL.revokeObjectURL(old.url);
    old.url = null;
  }
}

/** The song's blob address, prepared on its first preview; concurrent clicks share one read. */
function previewUrl(src: Source): Promise<string> {
  if (src.url) return Promise.resolve(src.url);
  let pending = preparing.get(src);
  if (!pending) {
    pending = playableFile(src)
      .then(({ blob, held }) => {
        src.url = URL.createObjectURL(blob);
        keep(src, held);
        return src.url;
      })
      .finally(() => preparing.delete(src));
    preparing.set(src, pending);
  }
  return pending;
}

/**
 * Plays the song in the preview player, or pauses it when it is the one playing. The last click
 * wins: a song whose file is still being read when another click comes is not started.
 */
export async function togglePreview(src: Source): Promise<void> {
  const request = ++latestRequest;
  if (isPreviewing(src)) {
    player!.pause();
    return;
  }
  let url: string;
  try {
    url = await previewUrl(src);
  } catch {
    if (request === latestRequest) toast(CANNOT_PREVIEW);
    return;
  }
  if (request !== latestRequest) return;

  const el = thePlayer();
  const before = previewSrc;
  if (before !== src || el.src !== url) {
    previewSrc = src;
    el.src = url;
  }
  keep(src);
  el.play().catch((error: unknown) => {
    // Interrupted by a pause or by the next song: not a failure.
    if (error instanceof DOMException && error.name === 'AbortError') return;
    if (previewSrc === src) toast(CANNOT_PREVIEW);
  });
  if (before && before !== src) previewChanged.announce(before);
  previewChanged.announce(src);
}
