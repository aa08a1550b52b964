// The snap grid.

import { editor } from './editor';
import { state } from './project';
import type { Beats } from './units';

/** Beats of the current grid; 0 when snapping is off. */
export function gridSize(): Beats {
  switch (editor.snapMode) {
    case 'bar':
      return state.beatsPerBar;
    case 'beat':
      return 1;
    case 'half':
      return 0.5;
    case 'quarter':
      return 0.25;
    case 'off':
      return 0;
  }
}

/** `b` on the nearest grid line (halves round up); `noSnap` while Alt is held. */
export function snap(b: Beats, noSnap = false): Beats {
  const grid = gridSize();
  if (noSnap || !grid) return b;
  return Math.round(b / grid) * grid;
}
