// Moving a track up or down by dragging its header.

import { edit } from './editPath';
import { rowAt, rowY, trackH, trackIndex } from '../model/geometry';
import { state, type Track } from '../model/project';

/** How far the pointer goes before a press on a header becomes a move. */
export const TRACK_MOVE_PX = 6;

export interface TrackMove {
  /**
   * The pointer is at `y` (pixels of the timeline's view). Returns the drop position, the row at
   * whose top the drop line is drawn, or null while the press is not yet a move.
   */
  move(y: number): number | null;
  /** The button is released: the track moves to the drop position, as one undo step. */
  release(): void;
}

/** The drag of `t`'s header, pressed at `y0`. */
export function startTrackMove(t: Track, y0: number): TrackMove {
  let drop: number | null = null;
  return {
    move(y) {
      if (drop === null && Math.abs(y - y0) < TRACK_MOVE_PX) return null;
      const last = state.tracks.length - 1;
      const row = Math.max(0, Math.min(last, rowAt(y)));
      drop = y > rowY(row) + trackH(row) / 2 ? row + 1 : row;
      return drop;
    },
    release() {
      if (drop === null) return;
      const from = trackIndex(t.id);
      if (from < 0) return;
      // Taking the track out moves every row below it up by one.
      const to = drop > from ? drop - 1 : drop;
      if (to === from) return;
      edit({ tracks: true }, () => {
        const [track] = state.tracks.splice(from, 1);
        state.tracks.splice(to, 0, track!);
      });
    },
  };
}
