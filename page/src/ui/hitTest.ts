// What is under the mouse on the lanes: which part of which clip, a track's bottom edge, or an
// automation line or point. The drags, the cursors and the double-clicks all ask here.

import { autoPoints, envValueAt } from '../model/automation';
import { clipEnd } from '../model/clipTiming';
import { editor } from '../model/editor';
import { clipEnvelope } from '../model/fades';
import { beatToX, gainLineY, panLineY, rowAt, rowY, trackH, xToBeat } from '../model/geometry';
import { clipGainAt, clipPanAt } from '../model/pointLists';
import {
  state,
  type AutomationParam,
  type AutomationPoint,
  type Clip,
  type LinePoint,
  type Track,
} from '../model/project';
import type { Beats } from '../model/units';
import { envY } from './drawEnvelopes';
import { CLIP_HEAD, EDGE_PX } from './view';

export type Zone = 'body' | 'left' | 'right' | 'fadein' | 'fadeout' | 'gain' | 'pan' | 'gainpt' | 'panpt';

export interface ClipHit {
  readonly clip: Clip;
  readonly zone: Zone;
  /** The beat under the mouse. */
  readonly beat: Beats;
  /** The point of the shown line under the mouse. */
  readonly pt: LinePoint | null;
}

export interface EnvHit {
  readonly track: Track;
  readonly index: number;
  readonly param: AutomationParam;
  readonly point: AutomationPoint | null;
}

/** Fade handles show on clips wider than this, */
const HANDLE_MIN_W = 16;
/** and catch the mouse this far either side of the fade's end. */
const HANDLE_REACH = 8;
/** A line point catches the mouse this far away, */
const POINT_REACH = 7;
/** the line itself this far above or below. */
const LINE_REACH = 4;
/** A track's bottom edge catches the mouse this far above or below. */
const EDGE_REACH = 3;
/** An automation point catches the mouse this far away, its line this far above or below. */
const ENV_POINT_REACH = 8;
const ENV_LINE_REACH = 6;

/** The height of the line shown on `c` (gain, or pan in pan view) at beat `b`, on a lane at `laneTop`. */
export function lineYAt(c: Clip, b: Beats, laneTop: number, laneH: number): number {
  return editor.clipPanView ? panLineY(laneTop, clipPanAt(c, b), laneH) : gainLineY(laneTop, clipGainAt(c, b), laneH);
}

/** The clip under (x, y) and the part of it there; only the track under the mouse counts. */
export function hitTest(x: number, y: number): ClipHit | null {
  const row = rowAt(y);
  const track = state.tracks[row];
  if (!track) return null;
  const laneTop = rowY(row);
  const laneH = trackH(row);
  const top = laneTop + 3;
  const beat = xToBeat(x);
  const pan = editor.clipPanView;
  const clips = state.clips;
  // The last drawn is on top.
  for (let i = clips.length - 1; i >= 0; i--) {
    const clip = clips[i]!;
    if (clip.trackId !== track.id) continue;
    const x0 = beatToX(clip.startBeat);
    const x1 = beatToX(clipEnd(clip));
    if (x < x0 - 1 || x > x1 + 1) continue;
    const env = clipEnvelope(clip);
    const fiX = x0 + env.fi * editor.pxPerBeat;
    const foX = x1 - env.fo * editor.pxPerBeat;
    const inHead = y - top <= CLIP_HEAD;
    const w = x1 - x0;

    let pt: LinePoint | null = null;
    if (!inHead) {
      for (const p of (pan ? clip.panPts : clip.gainPts) ?? []) {
        const px = beatToX(clip.startBeat + p.r);
        if (px < x0 - 1 || px > x1 + 1) continue;
        if (Math.hypot(px - x, lineYAt(clip, clip.startBeat + p.r, laneTop, laneH) - y) <= POINT_REACH) {
          pt = p;
          break;
        }
      }
    }

    let zone: Zone;
    if (inHead && w > HANDLE_MIN_W && Math.min(Math.abs(x - fiX), Math.abs(x - foX)) <= HANDLE_REACH) {
      zone = Math.abs(x - fiX) <= Math.abs(x - foX) ? 'fadein' : 'fadeout';
    } else if (pt) {
      zone = pan ? 'panpt' : 'gainpt';
    } else if (
      !inHead &&
      Math.abs(y - lineYAt(clip, beat, laneTop, laneH)) <= LINE_REACH &&
      x - x0 > EDGE_PX &&
      x1 - x > EDGE_PX
    ) {
      zone = pan ? 'pan' : 'gain';
    } else if (w > 3 * EDGE_PX && x - x0 <= EDGE_PX) {
      zone = 'left';
    } else if (w > 3 * EDGE_PX && x1 - x <= EDGE_PX) {
      zone = 'right';
    } else {
      zone = 'body';
    }
    return { clip, zone, beat, pt };
  }
  return null;
}

/** The track whose bottom edge is within 3 px of `y`, else −1. */
export function laneEdgeAt(y: number): number {
  const tracks = state.tracks;
  for (let i = 0; i < tracks.length; i++) {
    if (Math.abs(rowY(i) + trackH(i) - y) <= EDGE_REACH) return i;
  }
  return -1;
}

/** The automation point or line shown on the track under (x, y), if the mouse is on one. */
export function envHit(x: number, y: number): EnvHit | null {
  const index = rowAt(y);
  const track = state.tracks[index];
  const param = track?.envShow;
  if (!track || !param) return null;
  for (const point of autoPoints(track, param)) {
    if (Math.hypot(beatToX(point.beat) - x, envY(index, param, point.v) - y) <= ENV_POINT_REACH) {
      return { track, index, param, point };
    }
  }
  if (Math.abs(envY(index, param, envValueAt(track, param, xToBeat(x))) - y) <= ENV_LINE_REACH) {
    return { track, index, param, point: null };
  }
  return null;
}
