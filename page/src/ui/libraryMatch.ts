// Which library songs mix well with a chosen one: a tempo within 6 % of it (half and double time
// count) and a key beside it on the Camelot wheel.

import { activeLibId } from './libraryState';
import { keyInfo, keysMatch } from '../audio/musicalKey';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import { selectedClips } from '../model/selection';
import type { Source } from '../model/source';

/** The song the match filter compares with, and the semitones its clip is pitched by. */
export interface MatchRef {
  readonly song: Source;
  readonly semis: number;
}

/** How far a tempo may be from the reference's, as a share of it. */
const TEMPO_TOLERANCE = 0.06;
// 106 / 100 − 1 computes as 0.06000000000000005: a song exactly 6 % off must still count.
const ROUNDING = 1e-9;

const isTempo = (bpm: number | null | undefined): bpm is number =>
  typeof bpm === 'number' && Number.isFinite(bpm) && bpm > 0;

/** Tempo b is within 6 % of a, at its own speed or at half or double time. */
export function bpmCompatible(a: number | null | undefined, b: number | null | undefined): boolean {
  if (!isTempo(a) || !isTempo(b)) return false;
  return [b, 2 * b, b / 2].some((x) => Math.abs(x / a - 1) <= TEMPO_TOLERANCE + ROUNDING);
}

/** The reference itself always matches; any other song needs a compatible tempo and key. */
export function isMatch(ref: MatchRef, song: Source): boolean {
  if (song.id === ref.song.id) return true;
  return bpmCompatible(ref.song.bpm, song.bpm) && keysMatch(keyInfo(ref.song.key, ref.semis), keyInfo(song.key));
}

/** The first selected clip's song at its pitch, else the active library song, else none. */
export function matchReference(): MatchRef | null {
  for (const clip of selectedClips()) {
    const song = editor.sources.get(clip.sourceId);
    if (song) return { song, semis: clip.pitch ?? 0 };
  }
  const active = activeLibId === null ? undefined : editor.sources.get(activeLibId);
  return active ? { song: active, semis: 0 } : null;
}

/** "Songs that mix with "{name}" ({tempo} BPM, {key})", the key only when known. */
export function matchMessage(ref: MatchRef): string {
  const tempo = isTempo(ref.song.bpm) ? String(Math.round(ref.song.bpm)) : '?';
  const key = keyInfo(ref.song.key, ref.semis);
  return `Songs that mix with "${stripExt(ref.song.name)}" (${tempo} BPM${key ? `, ${key.camelot}` : ''})`;
}

/** The match button's tooltip, which follows the filter. */
export function matchButtonTitle(on: boolean, ref: MatchRef | null): string {
  if (!on) return 'Show only songs that mix well with the selected song (similar tempo, compatible key)';
  if (!ref) return 'Select a clip or library song first';
  return `Showing songs that mix with "${stripExt(ref.song.name)}". Click to show all.`;
}
