// Track heights by mouse: dragging a lane's bottom edge (or a header's resize strip), a
// double-click there, and Alt+wheel. A track that is one of several selected takes the others
// with it.

import { edit, pushUndo } from '../edit/editPath';
import { setTrackHeight } from '../edit/trackHeights';
import { actOn } from '../edit/tracks';
import { TRACK_H } from '../model/geometry';
import { afterEdit } from '../model/lifecycle';
import { state, type Track } from '../model/project';
import { followPointer } from './pointerFollow';
import { sizeHeaders, updateScrollExtent } from './scrolling';
import { redraw } from './view';

/** A resize starts once the mouse has moved this far. */
const RESIZE_START_PX = 2;

function tracksAt(index: number): Track[] {
  const t = state.tracks[index];
  return t ? actOn(t) : [];
}

/**
 * A press on the bottom edge of track `index` at `y` (pixels of the lanes, or of the header
 * column, whose rows line up with them): its height follows the mouse.
 */
export function startTrackResize(index: number, y: number, press?: PointerEvent): void {
  const tracks = tracksAt(index);
  const lanes = document.getElementById('timeline');
  if (tracks.length === 0 || !lanes) return;
  const y0 = lanes.getBoundingClientRect().top + y;
  const heights = tracks.map((t) => t.height ?? TRACK_H);
  let changed = false;
  document.body.classList.add('resizing-rows');
  const move = (e: PointerEvent) => {
    const dy = e.clientY - y0;
    if (!changed && Math.abs(dy) < RESIZE_START_PX) return;
    if (!changed) pushUndo();
    changed = true;
    tracks.forEach((t, i) => setTrackHeight(t, heights[i]! + dy));
    sizeHeaders();
    updateScrollExtent();
    redraw();
  };
  const end = () => {
    document.body.classList.remove('resizing-rows');
    if (changed) afterEdit({ tracks: true });
  };
  followPointer({ move, end }, press);
}

/** Track `index` (and the selected tracks with it) back to the default height. */
export function resetTrackHeight(index: number): void {
  const tracks = tracksAt(index);
  if (tracks.length === 0) return;
  edit({ tracks: true }, () => {
    for (const t of tracks) delete t.height;
  });
}
