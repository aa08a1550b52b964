// Track heights from the view: the zoom buttons, keys and Shift+wheel scale every track.

import { scaleTrackHeights } from '../edit/trackHeights';
import { editor } from '../model/editor';
import { rowAt, trackH, trackTop } from '../model/geometry';
import { afterEdit } from '../model/lifecycle';
import { state } from '../model/project';
import { setDirty } from '../model/session';
import { contentHeight, laneSize } from './scrolling';

/**
 * Every track's height times `factor`, the point in the middle of the view staying on the same
 * track at the same fraction of its height. Not an undo step, but a change to the project.
 */
export function zoomTracks(factor: number): void {
  const tracks = state.tracks;
  if (!tracks.length) return;
  const middle = laneSize().height / 2;
  const cy = editor.scrollY + middle;
  const row = Math.max(0, rowAt(middle));
  const onTrack = row < tracks.length;
  // Below the last track the middle keeps its distance from the tracks' bottom.
  const offset = onTrack ? (cy - trackTop(row)) / trackH(row) : cy - contentHeight();
  scaleTrackHeights(tracks, factor);
  const target = onTrack ? trackTop(row) + offset * trackH(row) : contentHeight() + offset;
  editor.scrollY = Math.max(0, target - middle);
  setDirty(true);
  afterEdit({ tracks: true, view: true });
}
