// The tracks of a DJ mix, one at every marker: the numbered track list and cue sheet made from
// them, the spans a split export writes, and the names of its files.

import type { Marker } from './project';
import type { Beats, Sec } from './units';

export interface TrackEntry {
  readonly name: string;
  readonly beat: Beats;
  readonly sec: Sec;
}

export interface TrackSpan {
  readonly name: string;
  readonly a: Beats;
  readonly b: Beats;
}

// A first marker this late leaves room for an intro of its own.
const INTRO_AFTER_SEC = 1;
// A split track shorter than this is no track: it joins a neighbour.
const SHORTEST_TRACK_SEC = 0.5;
// A file name may hold this many bytes of UTF-8 on the systems we write to.
const NAME_BYTES = 255;
const CUE_FRAMES_PER_SEC = 75;

/**
 * Line breaks and control characters as blanks: marker and project names come from project files,
 * and one of them must not start a line of its own in a cue sheet or a track list.
 */
export function oneLine(text: string): string {
  return text.replace(/[\p{Cc}\u2028\u2029]/gu, ' ');
}

/**
 * The markers as tracks, by beat: an "Intro" at 0 s when the first marker is more than a second
 * in, and "Track {n}" for a marker without a name. No markers: no entries.
 */
export function trackListEntries(markers: readonly Marker[], secOf: (beat: Beats) => Sec): TrackEntry[] {
  const sorted = [...markers].sort((x, y) => x.beat - y.beat);
  const entries = sorted.map((m) => ({ name: oneLine(m.name), beat: m.beat, sec: secOf(m.beat) }));
  if (entries.length > 0 && entries[0]!.sec > INTRO_AFTER_SEC) entries.unshift({ name: 'Intro', beat: 0, sec: 0 });
  return entries.map((entry, i) => (entry.name.trim() === '' ? { ...entry, name: `Track ${i + 1}` } : entry));
}

/**
 * The files of a split export of beats a … b: each entry from its beat (or a) to the next entry's
 * (or b). Nothing of the range is left out: the first track starts at a, and a track shorter than
 * half a second joins the one before it (the first joins the one after).
 */
export function splitTracks(
  entries: readonly TrackEntry[],
  a: Beats,
  b: Beats,
  secOf: (beat: Beats) => Sec,
): TrackSpan[] {
  const spans = entries
    .map((entry, i) => ({ name: entry.name, a: Math.max(a, entry.beat), b: Math.min(b, entries[i + 1]?.beat ?? b) }))
    .filter((span) => span.b > span.a);
  if (spans.length === 0) return [];
  spans[0]!.a = a;
  const tracks: Array<{ name: string; a: Beats; b: Beats }> = [];
  let carried: Beats | null = null;
  for (const span of spans) {
    const short = secOf(span.b) - secOf(span.a) < SHORTEST_TRACK_SEC;
    const before = tracks.at(-1);
    if (short && before) before.b = span.b;
    else if (short) carried ??= span.a;
    else {
      tracks.push({ ...span, a: carried ?? span.a });
      carried = null;
    }
  }
  // Every span was short: the range is one track.
  if (tracks.length === 0) tracks.push({ name: spans[0]!.name, a, b: spans.at(-1)!.b });
  return tracks;
}

/** The longest start of `text` that fits `bytes` bytes of UTF-8, cut between characters. */
function fitUtf8(text: string, bytes: number): string {
  const encoder = new TextEncoder();
  if (encoder.encode(text).length <= bytes) return text;
  let fitted = '';
  let used = 0;
  for (const char of text) {
    used += encoder.encode(char).length;
    if (used > bytes) break;
    fitted += char;
  }
  return fitted;
}

/**
 * "01 - Intro.wav": the 1-based number with two digits at least, and the name with every run of
 * characters that file names cannot hold as one "-". A long name gives way so the whole fits.
 */
export function trackFileName(index: number, name: string, ext: string): string {
  const prefix = `${String(index).padStart(2, '0')} - `;
  const cleaned = oneLine(name)
    .replace(/[\\/:*?"<>|]+/g, '-')
    .trim();
  const suffix = `.${ext}`;
  const room = NAME_BYTES - new TextEncoder().encode(prefix + suffix).length;
  return `${prefix}${fitUtf8(cleaned || 'Track', room).trimEnd() || 'Track'}${suffix}`;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Whole seconds as 1:02, or 1:02:05 from an hour on. */
export function listTime(sec: Sec): string {
  const whole = Math.round(sec);
  const h = Math.floor(whole / 3600);
  const m = Math.floor(whole / 60) % 60;
  const s = whole % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

/** Minutes, seconds and frames of 1/75 s, as a cue sheet's INDEX: 62.5 s is 01:02:38. */
export function cueTime(sec: Sec): string {
  const frames = Math.round(sec * CUE_FRAMES_PER_SEC);
  const seconds = Math.floor(frames / CUE_FRAMES_PER_SEC);
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}:${two(frames % CUE_FRAMES_PER_SEC)}`;
}

const CRLF = '\r\n';
const lines = (list: readonly string[]) => list.map((line) => line + CRLF).join('');

/** The numbered list for a mix's description. */
export function trackListText(projectName: string, entries: readonly TrackEntry[]): string {
  return lines([
    oneLine(projectName),
    '',
    ...entries.map((entry, i) => `${two(i + 1)}. [${listTime(entry.sec)}] ${entry.name}`),
  ]);
}

/** The audio file a cue sheet points at, and its type there. */
export interface CueFile {
  readonly name: string;
  readonly type: 'WAVE' | 'AIFF' | 'MP3';
}

/** The cue sheet that lets players and burners jump between the tracks of `file`. */
export function cueSheetText(projectName: string, file: CueFile, entries: readonly TrackEntry[]): string {
  const quoted = (text: string) => `"${oneLine(text).replace(/"/g, "'")}"`;
  return lines([
    `TITLE ${quoted(projectName)}`,
    `PERFORMER ${quoted('Tolvanne')}`,
    `FILE ${quoted(file.name)} ${file.type}`,
    ...entries.flatMap((entry, i) => [
      `  TRACK ${two(i + 1)} AUDIO`,
      `    TITLE ${quoted(entry.name)}`,
      `    INDEX 01 ${cueTime(entry.sec)}`,
    ]),
  ]);
}
