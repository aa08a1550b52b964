// The drags that start on a clip, and the box selection that starts beside one: what the first
// real move records and what every move after it sets. The undo step is taken at the first move;
// the project changes through the editing operations, and `afterEdit` runs once, on release.

import { pushUndo } from '../edit/editPath';
import { dragFadeIn, dragFadeOut, dragGain, dragPan, movePoint, ownPoints } from '../edit/clipLines';
import { clampDelta, clampRows, copyInPlace, placeMoved, type MoveOrigin } from '../edit/moveClips';
import { requestStretches } from '../edit/stretchRequests';
import { groupRepeats, repeatsOnTrim, trimEnd, trimStart, type ClipWindow } from '../edit/trim';
import { seek } from '../audio/playback';
import { clipEnd, clipLenBeats } from '../model/clipTiming';
import { editor } from '../model/editor';
import { fmtPan, stripExt } from '../model/formats';
import { rowAt, rowY, trackH, trackIndex, xToBeat, yToGain, yToPan } from '../model/geometry';
import { snap } from '../model/grid';
import { groupMembers } from '../model/groups';
import { afterEdit, type EditNews } from '../model/lifecycle';
import { clipPanAt, ptsValueAt } from '../model/pointLists';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Snapshot } from '../model/snapshot';
import { sourceOf } from '../model/sourceTiming';
import type { Drag } from './dragRecord';
import { hideGainTip, showGainTip, showTip } from './gainTip';
import { renderProps } from './propertiesPanel';
import { snapMove } from './snapMove';
import { updateScrollExtent } from './scrolling';
import { renderHeaders } from './trackHeaders';
import { redraw, view } from './view';

/** A box selection starts this far from the press, */
const MARQUEE_START_PX = 4;
/** every other drag this far. */
const DRAG_START_PX = 3;

/** A position on the timeline surface and the event it came with. */
export interface DragPoint {
  readonly x: number;
  readonly y: number;
  readonly event: MouseEvent;
}

/** The undo step of the drag under way, taken at its first move. */
let step: Snapshot | null = null;

/** The box's selection: the base set and every clip it touches, with their groups. */
export function marqueeSelect(): void {
  const d = view.drag;
  if (!d) return;
  const rowA = rowAt(Math.min(d.startY, d.y1));
  const rowB = rowAt(Math.max(d.startY, d.y1));
  const beatA = xToBeat(Math.min(d.startX, d.x1));
  const beatB = xToBeat(Math.max(d.startX, d.x1));
  const chosen = new Set(d.base);
  for (const c of state.clips) {
    const row = trackIndex(c.trackId);
    if (row < rowA || row > rowB || clipEnd(c) <= beatA || c.startBeat >= beatB) continue;
    for (const m of groupMembers(c)) chosen.add(m.id);
  }
  editor.selection.clear();
  for (const id of chosen) editor.selection.add(id);
}

function windowOf(d: Drag): ClipWindow {
  return d.orig as ClipWindow;
}

/** The first real move of a clip drag: the undo step, and what the moves are reckoned from. */
function firstMove(d: Drag): void {
  step = pushUndo();
  const pressBeat = xToBeat(d.startX);
  if (d.type === 'move') {
    let moving = selectedClips();
    if (d.copy) {
      const copies = copyInPlace(moving);
      d.clip = copies[moving.indexOf(d.clip!)] ?? d.clip;
      moving = copies;
    }
    d.baseCount = state.tracks.length;
    d.orig = moving.map((clip): MoveOrigin => ({ clip, startBeat: clip.startBeat, row: trackIndex(clip.trackId) }));
    return;
  }
  const c = d.clip!;
  d.orig = { startBeat: c.startBeat, offset: c.offset, length: c.length };
  d.origPts = { gainPts: c.gainPts, panPts: c.panPts };
  if ((d.type === 'gainpt' || d.type === 'panpt') && d.key && d.pt) {
    d.pt = c[d.key]![ownPoints(c, d.key, d.pt)] ?? null;
  }
  if (d.type === 'gain') d.lineVal = ptsValueAt(c.gainPts, pressBeat - c.startBeat, 1);
  if (d.type === 'pan') d.panBase = clipPanAt(c, pressBeat);
}

/** The clip's lane: its top and height. */
function laneOf(c: Clip): { top: number; height: number } {
  const row = trackIndex(c.trackId);
  return { top: rowY(row), height: trackH(row) };
}

function moveClips(d: Drag, { x, y }: DragPoint, skipSnap: boolean): boolean {
  const origins = d.orig as MoveOrigin[];
  const pressed = origins.find((o) => o.clip === d.clip) ?? origins[0]!;
  const moving = new Set(origins.map((o) => o.clip.id));
  const wanted = pressed.startBeat + (x - d.startX) / editor.pxPerBeat;
  const start = snapMove(wanted, clipLenBeats(pressed.clip), moving, skipSnap);
  const delta = clampDelta(origins, start - pressed.startBeat);
  const rows = clampRows(origins, rowAt(y) - d.startRow, d.baseCount);
  const name = stripExt(sourceOf(pressed.clip.sourceId)?.name ?? 'Track');
  return placeMoved(origins, delta, rows, d.autoTracks, name);
}

/** A move of the mouse while a drag is under way. */
export function onDragMove(p: DragPoint): void {
  const d = view.drag;
  if (!d) return;
  const { x, y, event } = p;
  const far = Math.max(Math.abs(x - d.startX), Math.abs(y - d.startY));
  if (d.type === 'marquee') {
    d.x1 = x;
    d.y1 = y;
    if (!d.moved && far < MARQUEE_START_PX) return;
    d.moved = true;
    marqueeSelect();
    afterEdit({ selection: true });
    return;
  }
  if (!d.moved) {
    if (far < DRAG_START_PX) return;
    d.moved = true;
    firstMove(d);
  }
  const c = d.clip!;
  // Alt skips the grid, except in a move that Alt started: there it copies, and snapping stays.
  const skipSnap = event.altKey && !d.altCopy;
  const beat = xToBeat(x);
  const lane = laneOf(c);
  let tracksChanged = false;
  switch (d.type) {
    case 'move':
      tracksChanged = moveClips(d, p, skipSnap);
      break;
    case 'trim-left':
      trimStart(c, windowOf(d), d.origPts!, snap(beat, skipSnap));
      break;
    case 'trim-right':
      trimEnd(c, windowOf(d), snap(beat, skipSnap), repeatsOnTrim(c, event.shiftKey), event.shiftKey, d.repeats);
      break;
    case 'fadein':
      dragFadeIn(c, beat);
      break;
    case 'fadeout':
      dragFadeOut(c, beat);
      break;
    case 'gain': {
      const g = yToGain(lane.top, y, lane.height);
      dragGain(c, g, d.lineVal);
      showGainTip(event, g);
      break;
    }
    case 'pan': {
      const v = yToPan(lane.top, y, lane.height);
      dragPan(c, v, d.panBase, d.origPts!.panPts);
      showTip(event, `Pan: ${fmtPan(v)}`);
      break;
    }
    case 'gainpt':
    case 'panpt': {
      const key = d.key!;
      const index = d.pt ? (c[key] ?? []).indexOf(d.pt) : -1;
      if (index < 0) break;
      const r = snap(beat, skipSnap) - c.startBeat;
      if (key === 'gainPts') {
        const g = yToGain(lane.top, y, lane.height);
        d.pt = movePoint(c, key, index, r, g / c.gain);
        showGainTip(event, g);
      } else {
        const v = yToPan(lane.top, y, lane.height);
        d.pt = movePoint(c, key, index, r, v);
        showTip(event, `Pan: ${fmtPan(v)}`);
      }
      break;
    }
  }
  if (tracksChanged) {
    updateScrollExtent();
    renderHeaders();
  }
  renderProps();
  redraw();
}

/** What a finished drag of each kind changed. */
function newsOf(d: Drag): EditNews {
  if (d.type === 'move') return { clips: true, selection: true, tracks: d.autoTracks.length > 0 || d.copy };
  return { clips: true, selection: d.repeats.length > 0 };
}

/** The release (or the loss) of the button that started the drag. */
export function onDragEnd(): void {
  const d = view.drag;
  if (!d) return;
  view.drag = null;
  const taken = step;
  step = null;
  if (d.type === 'marquee') {
    if (!d.moved) {
      // A click on empty space: clears the selection (not with Shift) and moves the playhead.
      if (!d.shift) editor.selection.clear();
      seek(snap(xToBeat(d.startX), d.alt));
      afterEdit({ selection: true, view: true });
    }
    redraw();
    return;
  }
  hideGainTip();
  // A press on a clip without moving changed only the selection.
  if (!taken) {
    redraw();
    return;
  }
  const c = d.clip!;
  if (d.type === 'trim-right') groupRepeats(c, d.repeats);
  if (d.type === 'move') requestStretches((d.orig as MoveOrigin[]).map((o) => o.clip));
  else requestStretches([c, ...d.repeats]);
  afterEdit(newsOf(d));
}
