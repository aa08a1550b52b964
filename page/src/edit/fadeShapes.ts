// Fade shapes and removing fades on the selected clips, from the Fades menus.

import { edit } from './editPath';
import { clipLenBeats } from '../model/clipTiming';
import type { CurveName } from '../model/curves';
import type { Clip } from '../model/project';
import { selectedClips } from '../model/selection';

export type FadeEnd = 'in' | 'out';

/** A clip without the fade gets one this long (at most), so the chosen shape can be seen. */
const SHOWN_FADE_BEATS = 1;

function fields(end: FadeEnd): { length: 'fadeIn' | 'fadeOut'; curve: 'fadeInCurve' | 'fadeOutCurve' } {
  return end === 'in' ? { length: 'fadeIn', curve: 'fadeInCurve' } : { length: 'fadeOut', curve: 'fadeOutCurve' };
}

/** Every selected clip has this shape at that end (no shape counts as linear). */
export function hasFadeShape(end: FadeEnd, shape: CurveName, clips: readonly Clip[] = selectedClips()): boolean {
  const { curve } = fields(end);
  return clips.length > 0 && clips.every((c) => (c[curve] ?? 'linear') === shape);
}

/** One undo step: the shape on every selected clip, and a short fade where there was none. */
export function setFadeShape(end: FadeEnd, shape: CurveName): void {
  const clips = selectedClips();
  if (clips.length === 0) return;
  const { length, curve } = fields(end);
  edit({ clips: true }, () => {
    for (const c of clips) {
      c[curve] = shape;
      if (!c[length]) c[length] = Math.min(SHOWN_FADE_BEATS, clipLenBeats(c) / 4);
    }
  });
}

/** One undo step: no fade in or out on any selected clip. */
export function removeFades(): void {
  const clips = selectedClips();
  if (clips.length === 0) return;
  edit({ clips: true }, () => {
    for (const c of clips) {
      delete c.fadeIn;
      delete c.fadeOut;
    }
  });
}
