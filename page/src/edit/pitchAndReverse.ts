// Pitch shift and reverse of the selected clips.

import { edit } from './editPath';
import { selectedClips } from '../model/selection';
import { requestStretches } from './stretchRequests';

/** The pitch range of a clip, in semitones either way. */
export const MAX_PITCH = 12;

/**
 * Shifts the selected clips by `semitones` (rounded, within ±12) with their tempo unchanged; 0
 * is the original pitch. Nothing happens without a selection, or when every selected clip is
 * already there.
 */
export function setClipPitch(semitones: number): void {
  const st = Math.max(-MAX_PITCH, Math.min(MAX_PITCH, Math.round(semitones)));
  if (!Number.isFinite(st)) return;
  const clips = selectedClips().filter((c) => (c.pitch ?? 0) !== st);
  if (clips.length === 0) return;
  edit({ clips: true }, () => {
    for (const c of clips) {
      if (st === 0) delete c.pitch;
      else c.pitch = st;
    }
    requestStretches(clips);
  });
}

/** Reverses the selected clips, or plays them forwards again: the opposite of the first one's state. */
export function toggleReverse(): void {
  const clips = selectedClips();
  if (clips.length === 0) return;
  const reverse = clips[0]!.reverse !== true;
  edit({ clips: true }, () => {
    for (const c of clips) {
      if (reverse) c.reverse = true;
      else delete c.reverse;
    }
    // A reversed clip plays the file's reversed copy and needs no stretched ones.
    requestStretches(clips);
  });
}
