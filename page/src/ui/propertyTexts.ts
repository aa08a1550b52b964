// The sentences of the properties panel about a song and its clip: detected tempo, key, the speed
// it plays at, where the clip lies and its fades.

import { keyInfo, type KeyDisplay } from '../audio/musicalKey';
import { clipEnd } from '../model/clipTiming';
import type { StretchMode } from '../model/editor';
import { clipEnvelope } from '../model/fades';
import { fmtBars, fmtTime } from '../model/formats';
import { state, type Clip } from '../model/project';
import type { Source } from '../model/source';
import { rateOf } from '../model/sourceTiming';
import { beatToSec, bpmAt } from '../model/tempoMap';
import type { Beats } from '../model/units';

/** Rates this close to 1 play as recorded. */
const SAME_SPEED = 0.0001;

/** At most two decimals, no trailing zeros: 128, 127.5, 127.98. */
function fmtBpm(bpm: number): string {
  return String(Math.round(bpm * 100) / 100);
}

function analyzing(src: Source): boolean {
  return !src.analyzed && !src.error;
}

/** "Detected: 128 BPM · 3:05", "Acidized loop: 120 BPM", "Detected: analyzing…". */
export function tempoHint(src: Source): string {
  const lead = src.loopKind ? `${src.loopKind}: ` : 'Detected: ';
  const detected = src.detectedBpm;
  const tempo = detected ? `${fmtBpm(detected)} BPM` : analyzing(src) ? 'analyzing…' : 'not detected';
  const duration = src.duration != null ? ` · ${fmtTime(src.duration, false)}` : '';
  return lead + tempo + duration;
}

/** The key as the panel shows it: the file's own and, for a pitched clip, where the pitch takes it. */
export type KeyHint =
  | { readonly kind: 'text'; readonly text: string }
  | { readonly kind: 'key'; readonly own: KeyDisplay; readonly shifted: KeyDisplay | null };

export function keyHint(src: Source, pitch = 0): KeyHint {
  if (src.key === undefined) return { kind: 'text', text: analyzing(src) ? 'analyzing…' : 'not detected' };
  const own = keyInfo(src.key);
  if (!own) return { kind: 'text', text: 'not detected' };
  return { kind: 'key', own, shifted: pitch ? keyInfo(src.key, pitch) : null };
}

/**
 * How the song plays against the project's tempo at `beat` (a clip's start, or the playhead for a
 * library file): "Playing at 93.8% speed to match 120 BPM (pitch kept)."
 */
export function rateLine(src: Source, beat: Beats, stretchMode: StretchMode): string {
  if (!src.bpm) return 'Enter a tempo to enable beat-matching.';
  if (src.beatmatch === false) return 'Plays at its original speed.';
  const rate = rateOf(src, beat);
  if (Math.abs(rate - 1) <= SAME_SPEED) return 'Already at project tempo.';
  const pitch = stretchMode === 'pitch' ? ' (pitch kept)' : ' (pitch shifts)';
  const following = state.tempos.some((m) => m.beat > 0) ? ', following tempo changes' : '';
  return `Playing at ${(rate * 100).toFixed(1)}% speed to match ${fmtBpm(bpmAt(beat))} BPM${pitch}${following}.`;
}

/** "beat map: 12 bars" for a drifting map, "beat-mapped" for a steady one, "" without a map. */
export function beatMapNote(src: Source): string {
  const anchors = src.beatMap?.length ?? 0;
  if (anchors > 2) return `beat map: ${anchors - 1} bars`;
  return anchors === 2 ? 'beat-mapped' : '';
}

/** Seconds of the timeline between two beats. */
function secondsBetween(a: Beats, b: Beats): number {
  return beatToSec(b) - beatToSec(a);
}

/** "Starts at 3.1.000 · length 0:12.500". */
export function placeHint(c: Clip): string {
  return `Starts at ${fmtBars(c.startBeat)} · length ${fmtTime(secondsBetween(c.startBeat, clipEnd(c)))}`;
}

/** The fades in force, automatic crossfades included, in seconds of the timeline. */
export function fadeHint(c: Clip): string {
  const { fi, fo } = clipEnvelope(c);
  const end = clipEnd(c);
  const fadeIn = secondsBetween(c.startBeat, c.startBeat + fi);
  const fadeOut = secondsBetween(end - fo, end);
  return `Fade in ${fadeIn.toFixed(2)} s · fade out ${fadeOut.toFixed(2)} s — drag the top corners`;
}
