// The mouse on the lanes: what a press starts (a track resize, an automation drag, a split, a box
// selection or a clip drag), the cursor and tooltip while hovering, double-clicks, and the
// right-click menus. The drags themselves are in clipDrag, envDrag and trackResize.

import { deleteEnvPoint } from '../edit/automationPoints';
import { addClipPoint, removeClipPoint, type LineKey } from '../edit/clipLines';
import { splitAndSelectLeft } from '../edit/split';
import { editor } from '../model/editor';
import { fmtDb, fmtPan } from '../model/formats';
import { rowAt } from '../model/geometry';
import { snap } from '../model/grid';
import { groupMembers } from '../model/groups';
import { afterEdit } from '../model/lifecycle';
import { clipGainAt, clipPanAt } from '../model/pointLists';
import { state } from '../model/project';
import { onDragEnd, onDragMove } from './clipDrag';
import { newDrag, type DragType } from './dragRecord';
import { showEnvMenu, startEnvDrag } from './envDrag';
import { hideGainTip, showTip } from './gainTip';
import { envHit, hitTest, laneEdgeAt, type ClipHit, type Zone } from './hitTest';
import { hideMenu } from './menu';
import { followPointer } from './pointerFollow';
import { resetTrackHeight, startTrackResize } from './trackResize';
import { timelineHooks } from './timelineHooks';
import { renderHeaders } from './trackHeaders';
import { redraw, view } from './view';

const ZONE_CURSORS: Readonly<Record<Zone, string>> = {
  body: 'grab',
  fadein: 'nesw-resize',
  fadeout: 'nwse-resize',
  gain: 'ns-resize',
  pan: 'ns-resize',
  gainpt: 'move',
  panpt: 'move',
  left: 'ew-resize',
  right: 'ew-resize',
};

const ZONE_DRAGS: Readonly<Record<Zone, DragType>> = {
  body: 'move',
  left: 'trim-left',
  right: 'trim-right',
  fadein: 'fadein',
  fadeout: 'fadeout',
  gain: 'gain',
  pan: 'pan',
  gainpt: 'gainpt',
  panpt: 'panpt',
};

function lineKey(zone: Zone): LineKey | null {
  if (zone === 'gain' || zone === 'gainpt') return 'gainPts';
  if (zone === 'pan' || zone === 'panpt') return 'panPts';
  return null;
}

/** What hovering over a gain or pan line or point reads out. */
export function lineTipText(hit: ClipHit): string | null {
  const key = lineKey(hit.zone);
  if (!key) return null;
  const c = hit.clip;
  const beat = hit.pt ? c.startBeat + hit.pt.r : hit.beat;
  const value = key === 'gainPts' ? `Gain: ${fmtDb(clipGainAt(c, beat))}` : `Pan: ${fmtPan(clipPanAt(c, beat))}`;
  return `${value} · double-click to ${hit.pt ? 'remove the point' : 'add a point'}`;
}

/** Wires the lanes' surface; returns the unwiring. */
export function installTimelineMouse(canvas: HTMLCanvasElement): () => void {
  const controller = new AbortController();
  const { signal } = controller;
  const at = (e: MouseEvent) => {
    const r = canvas.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };

  const press = (e: PointerEvent) => {
    if (e.button !== 0) return;
    hideMenu();
    const { x, y } = at(e);
    const edge = laneEdgeAt(y);
    if (edge >= 0) {
      startTrackResize(edge, y, e);
      return;
    }
    if (editor.tool === 'select') {
      const env = envHit(x, y);
      if (env) {
        startEnvDrag(env, e, { x, y });
        return;
      }
    }
    const row = rowAt(y);
    const track = state.tracks[row];
    if (track && editor.focusTrackId !== track.id) {
      editor.focusTrackId = track.id;
      afterEdit({ selection: true });
      renderHeaders();
    }
    const hit = hitTest(x, y);
    if (editor.tool === 'split') {
      if (hit) splitAndSelectLeft(hit.clip, snap(hit.beat, e.altKey));
      return;
    }
    const place = { x, y, row };
    if (!hit) {
      view.drag = newDrag('marquee', place, {
        base: e.shiftKey ? new Set(editor.selection) : new Set(),
        shift: e.shiftKey,
        alt: e.altKey,
      });
    } else {
      const { clip, zone } = hit;
      const members = groupMembers(clip);
      const selection = editor.selection;
      if (e.shiftKey && selection.has(clip.id)) {
        for (const m of members) selection.delete(m.id);
        afterEdit({ selection: true });
        return;
      }
      if (!e.shiftKey && !selection.has(clip.id)) selection.clear();
      for (const m of members) selection.add(m.id);
      editor.activeSong = clip.sourceId;
      afterEdit({ selection: true });
      view.drag = newDrag(ZONE_DRAGS[zone], place, {
        clip,
        copy: e.ctrlKey || e.metaKey || e.altKey,
        altCopy: e.altKey && zone === 'body',
        pt: hit.pt,
        key: lineKey(zone),
      });
    }
    followPointer(
      {
        move: (m) => onDragMove({ ...at(m), event: m }),
        end: () => onDragEnd(),
      },
      e,
    );
  };

  const hover = (e: PointerEvent) => {
    if (view.drag || e.buttons !== 0) return;
    const { x, y } = at(e);
    view.hover = { x, y, alt: e.altKey };
    const edge = laneEdgeAt(y);
    view.resizeHover = edge;
    let cursor = 'default';
    let tip: string | null = null;
    let hoverClipId: string | null = null;
    if (edge >= 0) cursor = 'ns-resize';
    else if (editor.tool === 'select' && envHit(x, y)) cursor = 'pointer';
    else {
      const hit = hitTest(x, y);
      hoverClipId = hit?.clip.id ?? null;
      if (editor.tool === 'split') cursor = hit ? 'crosshair' : 'default';
      else if (hit) {
        cursor = hit.zone === 'body' && (e.ctrlKey || e.altKey) ? 'copy' : ZONE_CURSORS[hit.zone];
        tip = lineTipText(hit);
      }
    }
    view.hoverClipId = hoverClipId;
    canvas.style.cursor = cursor;
    if (tip) showTip(e, tip);
    else hideGainTip();
    redraw();
  };

  const leave = () => {
    if (view.drag) return;
    view.hover = null;
    view.hoverClipId = null;
    view.resizeHover = -1;
    hideGainTip();
    redraw();
  };

  const doubleClick = (e: MouseEvent) => {
    const { x, y } = at(e);
    const edge = laneEdgeAt(y);
    if (edge >= 0) {
      resetTrackHeight(edge);
      return;
    }
    if (editor.tool === 'select') {
      const env = envHit(x, y);
      if (env) {
        if (env.point) deleteEnvPoint(env.track, env.param, env.point);
        return;
      }
    }
    const hit = hitTest(x, y);
    const key = hit && lineKey(hit.zone);
    if (!hit || !key) return;
    if (hit.pt) removeClipPoint(hit.clip, key, hit.pt);
    else addClipPoint(hit.clip, key, snap(hit.beat, e.altKey));
  };

  const contextMenu = (e: MouseEvent) => {
    e.preventDefault();
    const { x, y } = at(e);
    const env = editor.tool === 'select' ? envHit(x, y) : null;
    if (env) showEnvMenu(e, env);
    else timelineHooks.openLaneMenu?.(e, hitTest(x, y));
  };

  canvas.addEventListener('pointerdown', press, { signal });
  canvas.addEventListener('pointermove', hover, { signal });
  canvas.addEventListener('pointerleave', leave, { signal });
  canvas.addEventListener('dblclick', doubleClick, { signal });
  canvas.addEventListener('contextmenu', contextMenu, { signal });
  return () => controller.abort();
}
