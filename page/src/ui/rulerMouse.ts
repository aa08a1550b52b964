// The mouse on the ruler: below the flags a click seeks and a drag sets the loop; on the flags a
// drag moves a marker or tempo change and a click on a marker goes there; double-clicks edit or
// add flags; right-clicks open the flags' menus; the wheel zooms.

import {
  addMarker as addMarkerAt,
  addTempoChange,
  deleteMarker,
  deleteTempoChange,
  moveMarker,
  moveTempoChange,
  tempoChangeAt,
  toggleRamp,
} from '../edit/flags';
import { pushUndo } from '../edit/editPath';
import { requestAllStretches } from '../audio/stretchQueue';
import { currentBeat, isPlaying, restartPlayback, seek, transportChanged } from '../audio/playback';
import { editor } from '../model/editor';
import { beatToX, xToBeat } from '../model/geometry';
import { gridSize, snap } from '../model/grid';
import { afterEdit } from '../model/lifecycle';
import type { Marker, TempoMarker } from '../model/project';
import type { Beats } from '../model/units';
import { editFlag } from './flagEditor';
import { flagBoxes, markersInOrder, type FlagBox } from './flags';
import { hideMenu, SEPARATOR, showMenu, type MenuEntry } from './menu';
import { followPointer } from './pointerFollow';
import { laneSize, setScrollX } from './scrolling';
import { FLAGS_H, redraw, ROW_H } from './view';

/** A loop drag and a flag drag start this far from the press. */
const RULER_DRAG_PX = 4;
/** A flag's box catches the mouse this far left of its start. */
const FLAG_REACH = 3;
/** A marker jumped to off screen is shown this far into the view. */
const JUMP_TO = 0.1;

/** The flag under ruler position (x, y): of the row under y, the last box (drawn on top) that holds x. */
export function flagAt(x: number, y: number): FlagBox | null {
  if (y < 0 || y >= FLAGS_H) return null;
  const row = y < ROW_H ? 0 : 1;
  let found: FlagBox | null = null;
  for (const box of flagBoxes()) {
    if (box.row === row && x >= box.x - FLAG_REACH && x <= box.x + box.w) found = box;
  }
  return found;
}

export function addMarker(beat: Beats, openEditor: boolean): void {
  const marker = addMarkerAt(beat);
  if (openEditor) editFlag('marker', marker);
}

/**
 * A tempo change at the snapped `beat` (Alt makes no difference here: a tempo change off the grid
 * would shift every later bar line), opening its editor; at beat 0 the start tempo's editor, on an
 * existing change that change's.
 */
export function addTempo(beat: Beats, gradual: boolean): void {
  const b = snap(beat);
  if (b <= 0) return editFlag('tempo0', null);
  const existing = tempoChangeAt(b);
  editFlag('tempo', existing ?? addTempoChange(b, gradual));
}

export function deleteFlag(kind: 'marker' | 'tempo', object: Marker | TempoMarker): void {
  if (kind === 'marker') deleteMarker(object as Marker);
  else deleteTempoChange(object as TempoMarker);
}

/** The playhead to the `n`-th marker (from 1, in beat order), scrolling it into view. */
export function jumpToMarker(n: number): void {
  const marker = markersInOrder()[n - 1];
  if (!marker) return;
  seek(marker.beat);
  const W = laneSize().width;
  const x = beatToX(marker.beat);
  if (x < 0 || x > W) setScrollX(marker.beat * editor.pxPerBeat - JUMP_TO * W);
  afterEdit({ view: true });
}

function flagMenu(box: FlagBox): MenuEntry[] {
  if (box.kind === 'marker') {
    const marker = box.marker;
    const n = markersInOrder().indexOf(marker) + 1;
    return [
      { label: 'Rename marker', run: () => editFlag('marker', marker) },
      { label: 'Go to marker', run: () => jumpToMarker(n) },
      { label: 'Delete marker', run: () => deleteFlag('marker', marker) },
    ];
  }
  if (box.kind === 'tempo0') return [{ label: 'Change tempo…', run: () => editFlag('tempo0', null) }];
  const tm = box.tempo;
  return [
    { label: 'Change tempo…', run: () => editFlag('tempo', tm) },
    { label: 'Gradual change into this tempo', checked: !!tm.ramp, run: () => toggleRamp(tm) },
    SEPARATOR,
    { label: 'Delete tempo change', run: () => deleteFlag('tempo', tm) },
  ];
}

function rulerMenu(beat: Beats): MenuEntry[] {
  return [
    { label: 'Add marker here', key: 'M', run: () => addMarker(beat, false) },
    { label: 'Add tempo change here', run: () => addTempo(beat, false) },
    { label: 'Add gradual tempo change here', run: () => addTempo(beat, true) },
  ];
}

/** Drags a marker or tempo-change flag, keeping the mouse's distance from its beat. */
function dragFlag(box: FlagBox, press: PointerEvent, x0: number, at: (e: MouseEvent) => number): void {
  if (box.kind === 'tempo0') return;
  const grab = box.beat - xToBeat(x0);
  let moved = false;
  let tempo = box.kind === 'tempo' ? box.tempo : null;
  followPointer(
    {
      move(e) {
        const x = at(e);
        if (!moved && Math.abs(x - x0) < RULER_DRAG_PX) return;
        if (!moved) pushUndo();
        moved = true;
        const b = snap(xToBeat(x) + grab, e.altKey);
        if (box.kind === 'marker') moveMarker(box.marker, b);
        else tempo = moveTempoChange(tempo!, Math.max(gridSize() || 0.25, b));
        redraw();
      },
      end() {
        if (!moved) {
          if (box.kind === 'marker') {
            seek(box.marker.beat);
            afterEdit({ view: true });
          }
          return;
        }
        if (box.kind === 'tempo') requestAllStretches();
        afterEdit(box.kind === 'marker' ? { markers: true } : { tempo: true, view: true });
      },
    },
    press,
  );
}

/** A press below the flags: a click seeks, a drag sets the loop. */
function seekOrLoop(press: PointerEvent, x0: number, at: (e: MouseEvent) => number): void {
  const start = Math.max(0, snap(xToBeat(x0), press.altKey));
  let looping = false;
  followPointer(
    {
      move(e) {
        const b = snap(xToBeat(at(e)), e.altKey);
        if (!looping && Math.abs(beatToX(b) - beatToX(start)) < RULER_DRAG_PX) return;
        looping = true;
        const loop = editor.loop;
        loop.start = Math.max(0, Math.min(start, b));
        loop.end = Math.max(start, b);
        if (loop.end > loop.start) loop.on = true;
        transportChanged.announce();
        redraw();
      },
      end() {
        if (!looping) {
          seek(start);
        } else if (isPlaying()) {
          // Heard under the new loop from where it is; Stop returns to the loop's start.
          void restartPlayback(currentBeat(), editor.loop.start);
        } else {
          seek(editor.loop.start);
        }
        afterEdit({ view: true });
      },
    },
    press,
  );
}

/** Wires the ruler's surface; returns the unwiring. */
export function installRulerMouse(canvas: HTMLCanvasElement, zoomAt: (e: WheelEvent, x: number) => void): () => void {
  const controller = new AbortController();
  const { signal } = controller;
  const pos = (e: MouseEvent) => {
    const r = canvas.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const xOf = (e: MouseEvent) => pos(e).x;

  canvas.addEventListener(
    'pointerdown',
    (e) => {
      if (e.button !== 0) return;
      hideMenu();
      const { x, y } = pos(e);
      if (y < FLAGS_H) {
        const box = flagAt(x, y);
        if (box) dragFlag(box, e, x, xOf);
        return;
      }
      seekOrLoop(e, x, xOf);
    },
    { signal },
  );
  canvas.addEventListener(
    'dblclick',
    (e) => {
      const { x, y } = pos(e);
      if (y >= FLAGS_H) return;
      const box = flagAt(x, y);
      if (box) {
        editFlag(box.kind, box.kind === 'marker' ? box.marker : box.kind === 'tempo' ? box.tempo : null);
      } else if (y < ROW_H) {
        addMarker(snap(xToBeat(x), e.altKey), true);
      } else {
        addTempo(xToBeat(x), false);
      }
    },
    { signal },
  );
  canvas.addEventListener(
    'contextmenu',
    (e) => {
      e.preventDefault();
      const { x, y } = pos(e);
      const box = flagAt(x, y);
      showMenu(e.clientX, e.clientY, box ? flagMenu(box) : rulerMenu(snap(xToBeat(x), e.altKey)));
    },
    { signal },
  );
  canvas.addEventListener('wheel', (e) => zoomAt(e, xOf(e)), { signal, passive: false });
  return () => controller.abort();
}
