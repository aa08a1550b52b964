// The editor's modes that the toolbar, the View and Tempo menus and the keys switch: the tool, the
// snap grid, how tempo changes are applied, and looping. None of them is an undo step; each one
// announces itself as a view change, which repaints and, while playing, restarts playback.

import { requestAllStretches } from '../audio/stretchQueue';
import { editor, type SnapMode, type StretchMode, type Tool } from '../model/editor';
import { snap } from '../model/grid';
import { afterEdit } from '../model/lifecycle';
import { toast } from '../model/messages';
import { state } from '../model/project';

/** A loop switched on with no region gets one of this many bars from the playhead. */
export const NEW_LOOP_BARS = 4;

export function setTool(tool: Tool): void {
  editor.tool = tool;
  afterEdit({ view: true });
}

export function setSnapMode(mode: SnapMode): void {
  editor.snapMode = mode;
  afterEdit({ view: true });
}

/** F8: off becomes Beat, every other grid becomes off. */
export function toggleSnap(): void {
  const on = editor.snapMode === 'off';
  setSnapMode(on ? 'beat' : 'off');
  toast(on ? 'Snap to beat' : 'Snap off');
}

/** The stretched copies follow the mode; playback restarts with them. */
export function setStretchMode(mode: StretchMode): void {
  if (editor.stretchMode === mode) return;
  editor.stretchMode = mode;
  requestAllStretches();
  afterEdit({ view: true });
}

/** Looping on or off; a loop with no region gets one of four bars from the snapped playhead. */
export function toggleLoop(): void {
  const { loop } = editor;
  if (loop.end <= loop.start) {
    const start = Math.max(0, snap(editor.playhead));
    editor.loop = { ...loop, start, end: start + NEW_LOOP_BARS * state.beatsPerBar };
  }
  editor.loop = { ...editor.loop, on: !editor.loop.on };
  afterEdit({ view: true });
}
