// Markers and tempo changes as the ruler's flags edit them: added, renamed or retuned, glided,
// moved and deleted. A tempo change is never changed in place: the change replaces the marker
// and assigns a new list, which is how the tempo map notices.

import { edit } from './editPath';
import { MAX_BPM, MIN_BPM } from './tempo';
import { requestAllStretches } from '../audio/stretchQueue';
import { newId } from '../model/ids';
import { toast } from '../model/messages';
import { makeTempoMarker, state, type Marker, type TempoMarker } from '../model/project';
import { bpmAt } from '../model/tempoMap';
import type { Beats } from '../model/units';

/** Two tempo changes this close are on one beat. */
const SAME_BEAT: Beats = 1e-6;

export function addMarker(beat: Beats): Marker {
  return edit({ markers: true }, () => {
    const marker: Marker = { id: newId('m'), beat: Math.max(0, beat), name: '' };
    state.markers.push(marker);
    return marker;
  });
}

/** The tempo change at `beat`, if one sits there. */
export function tempoChangeAt(beat: Beats): TempoMarker | undefined {
  return state.tempos.find((m) => m.beat > 0 && Math.abs(m.beat - beat) <= SAME_BEAT);
}

/** A tempo change at `beat` (> 0) of the tempo in force there; gliding into it when `gradual`. */
export function addTempoChange(beat: Beats, gradual: boolean): TempoMarker {
  return edit({ tempo: true, view: true }, () => {
    const marker = makeTempoMarker(beat, Math.round(bpmAt(beat) * 100) / 100, gradual);
    state.tempos = [...state.tempos, marker];
    requestAllStretches();
    return marker;
  });
}

/** The tempo change `tm` replaced by `next` in a new list. */
function replaceTempo(tm: TempoMarker, next: TempoMarker): TempoMarker {
  state.tempos = state.tempos.map((m) => (m === tm ? next : m));
  return next;
}

export function toggleRamp(tm: TempoMarker): void {
  if (!state.tempos.includes(tm)) return;
  const glides = !tm.ramp;
  edit({ tempo: true, view: true }, () => {
    const { ramp: _, ...rest } = tm;
    replaceTempo(tm, glides ? { ...rest, ramp: true } : rest);
    requestAllStretches();
  });
  const bpm = Math.round(tm.bpm * 100) / 100;
  toast(glides ? `Tempo now glides to ${bpm} BPM from the previous tempo marker` : `Tempo now jumps to ${bpm} BPM`);
}

export function deleteMarker(marker: Marker): void {
  if (!state.markers.includes(marker)) return;
  edit({ markers: true }, () => {
    state.markers = state.markers.filter((m) => m !== marker);
  });
}

export function deleteTempoChange(tm: TempoMarker): void {
  if (!state.tempos.includes(tm)) return;
  edit({ tempo: true, view: true }, () => {
    state.tempos = state.tempos.filter((m) => m !== tm);
    requestAllStretches();
  });
}

/** Stores a marker's name without surrounding spaces, when it differs. */
export function renameMarker(marker: Marker, name: string): void {
  const next = name.trim();
  if (next === marker.name || !state.markers.includes(marker)) return;
  edit({ markers: true }, () => {
    marker.name = next;
  });
}

/** What a typed tempo becomes: null for an empty entry, zero or no number; else to 0.01 within 40–300. */
export function tempoEntry(text: string): number | null {
  const v = parseFloat(text);
  if (!Number.isFinite(v) || v === 0) return null;
  return Math.min(MAX_BPM, Math.max(MIN_BPM, Math.round(v * 100) / 100));
}

/** Sets the start tempo (`tm` null) or a tempo change from a typed entry. False when nothing changed. */
export function setFlagTempo(tm: TempoMarker | null, text: string): boolean {
  const bpm = tempoEntry(text);
  if (bpm === null || bpm === (tm ? tm.bpm : state.bpm)) return false;
  if (tm && !state.tempos.includes(tm)) return false;
  edit({ tempo: true, view: true }, () => {
    if (tm) replaceTempo(tm, { ...tm, bpm });
    else state.bpm = bpm;
    requestAllStretches();
  });
  return true;
}

/** Moves a marker while its flag is dragged (the drag takes the undo step). */
export function moveMarker(marker: Marker, beat: Beats): void {
  marker.beat = Math.max(0, beat);
}

/** Moves a tempo change while its flag is dragged; returns the marker that replaced it. */
export function moveTempoChange(tm: TempoMarker, beat: Beats): TempoMarker {
  return replaceTempo(tm, { ...tm, beat });
}
