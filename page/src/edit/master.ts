// The master channel's settings: volume and limiter.

import { edit } from './editPath';
import { afterEdit } from '../model/lifecycle';
import { toast } from '../model/messages';
import { state } from '../model/project';

/** A step of a volume gesture: the gesture took its undo step when it started. */
export function moveMasterVolume(gain: number): void {
  state.master.volume = gain;
  afterEdit({ master: true });
}

export function setMasterVolume(gain: number): void {
  edit({ master: true }, () => {
    state.master.volume = gain;
  });
}

export function toggleLimiter(): void {
  edit({ master: true }, () => {
    state.master.limiter = !state.master.limiter;
  });
  toast(state.master.limiter ? "Limiter on — the mix can't distort" : 'Limiter off');
}
