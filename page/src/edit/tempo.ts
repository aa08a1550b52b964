// The project tempo: the start tempo, or the tempo change in force at a beat.

import { edit } from './editPath';
import { requestAllStretches } from '../audio/stretchQueue';
import { editor } from '../model/editor';
import { afterEdit, type EditNews } from '../model/lifecycle';
import { state, type TempoMarker } from '../model/project';
import type { Beats } from '../model/units';

export const MIN_BPM = 40;
export const MAX_BPM = 300;

const TEMPO_NEWS: EditNews = { tempo: true, view: true };

/** The tempo change in force at `at`, or undefined where the start tempo is. */
function markerInForce(at: Beats): TempoMarker | undefined {
  let found: TempoMarker | undefined;
  for (const m of state.tempos) {
    // Of two changes on one beat the later in the list wins, as in the tempo map.
    if (m.beat > 0 && m.beat <= at && (!found || m.beat >= found.beat)) found = m;
  }
  return found;
}

/** Where playback is: the playhead while stopped. */
function playPosition(): Beats {
  return editor.playhead;
}

/**
 * The change that sets the tempo in force at `at` to `bpm` (to 0.01, within 40–300), or null when
 * `bpm` is no number or that tempo already. The position in beats stays where it was, not the
 * time; the stretched copies follow the new tempo.
 */
export function tempoChange(bpm: number, at: Beats): (() => void) | null {
  const v = Math.min(MAX_BPM, Math.max(MIN_BPM, Math.round(bpm * 100) / 100));
  const marker = markerInForce(at);
  if (Number.isNaN(v) || v === (marker ? marker.bpm : state.bpm)) return null;
  return () => {
    const position = playPosition();
    if (marker) state.tempos = state.tempos.map((m) => (m === marker ? { ...m, bpm: v } : m));
    else state.bpm = v;
    editor.playhead = position;
    requestAllStretches();
  };
}

/**
 * Sets the tempo in force at `at` (by default where playback is) to `bpm`. False when nothing
 * changed, so the tempo field shows the tempo again instead of what was typed.
 */
export function setBpm(bpm: number, undoable = true, at: Beats = playPosition()): boolean {
  const change = tempoChange(bpm, at);
  if (!change) return false;
  if (undoable) edit(TEMPO_NEWS, change);
  else {
    change();
    afterEdit(TEMPO_NEWS);
  }
  return true;
}
