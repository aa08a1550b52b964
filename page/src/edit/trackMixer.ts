// A track's mixer settings from its header: name, mute, solo, volume and pan. Mute and solo are
// switches, not edits: they take no undo step. Volume and pan are slider gestures, whose undo
// step the slider takes when it first moves.

import { edit } from './editPath';
import { actOn } from './tracks';
import { faderDb, faderGain } from '../model/faders';
import { afterEdit } from '../model/lifecycle';
import type { Track } from '../model/project';
import { setDirty } from '../model/session';

/** A pan this close to the centre while dragged is the centre: a detent. */
export const PAN_DETENT = 0.03;

/** The track renamed to `text`; an empty or unchanged text keeps the name and takes no step. */
export function renameTrack(t: Track, text: string): void {
  const name = text.trim();
  if (!name || name === t.name) return;
  edit({ tracks: true }, () => {
    t.name = name;
  });
}

function toggle(t: Track, field: 'mute' | 'solo'): void {
  // Every acting track takes the opposite of the pressed track's own state, whatever its own.
  const on = !t[field];
  for (const track of actOn(t)) track[field] = on;
  setDirty(true);
  afterEdit({ mix: true });
}

export function toggleMute(t: Track): void {
  toggle(t, 'mute');
}

export function toggleSolo(t: Track): void {
  toggle(t, 'solo');
}

/** One move of a volume gesture: the gains each acting track takes. */
export type VolumeMove = (db: number) => void;

/**
 * A press on `t`'s volume slider: records the level of every track of `actOn(t)`. Each move gives
 * `t` the slider's dB and moves every other acting track by the same dB from its level at the
 * press (a silent track stays silent; when `t` started silent, the others stay put).
 */
export function pressVolume(t: Track): VolumeMove {
  const from = faderDb(t.volume);
  const startedSilent = t.volume <= 0;
  const others = actOn(t)
    .filter((track) => track.id !== t.id && track.volume > 0)
    .map((track) => ({ track, db: 20 * Math.log10(track.volume) }));
  return (db) => {
    t.volume = faderGain(db);
    if (!startedSilent) for (const { track, db: own } of others) track.volume = faderGain(own + db - from);
    afterEdit({ mix: true });
  };
}

/**
 * One move of a pan gesture: only this track. A drag has a detent at the centre; a key's single
 * step does not, or it could never leave the centre.
 */
export function movePan(t: Track, pan: number, dragged: boolean): void {
  t.pan = dragged && Math.abs(pan) < PAN_DETENT ? 0 : pan;
  afterEdit({ mix: true });
}

/** Double-click on the volume slider: this track at 0 dB, one undo step. */
export function resetVolume(t: Track): void {
  edit({ mix: true }, () => {
    t.volume = 1;
  });
}

/** Double-click on the pan slider: this track in the centre, one undo step. */
export function centrePan(t: Track): void {
  edit({ mix: true }, () => {
    t.pan = 0;
  });
}
