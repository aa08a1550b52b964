// The context menus of the arrangement: of a clip, of empty lane space and of a track header.
// They list the same commands as the menu bar (by id, or by item group), so each command is
// written once; an item whose command is not there yet is left out, and so is a submenu with
// nothing in it.

import { shapeItems } from './clipCommands';
import { command, commandItem, groupItems } from './commands';
import type { ClipHit } from './hitTest';
import { importTracksAt } from './importAt';
import { showMenu, type MenuEntry, type MenuItem } from './menu';
import { groupsEntries, joinParts } from './menuEntries';
import type { ItemGroup } from './menuLayout';
import { paste } from '../edit/clipboard';
import { addClipPoint, clearClipPoints, removeClipPoint, type LineKey } from '../edit/clipLines';
import { copiedAttrs } from '../edit/pasteAttributes';
import { splitAndSelectLeft } from '../edit/split';
import { editor } from '../model/editor';
import { rowAt, xToBeat } from '../model/geometry';
import { snap } from '../model/grid';
import { afterEdit } from '../model/lifecycle';
import { state, type Track } from '../model/project';

/** Where the menu was asked for: the window point, and the beat and row under the pointer. */
export interface MenuSpot {
  readonly x: number;
  readonly y: number;
  /** Snapped unless Alt was held. */
  readonly beat: number;
  readonly row: number;
}

/** The items of commands by id, those that exist. */
function items(...ids: string[]): MenuItem[] {
  return ids.flatMap((id) => {
    const cmd = command(id);
    return cmd && (cmd.shown?.() ?? true) ? [commandItem(cmd)] : [];
  });
}

/** A submenu of item groups, or nothing while they have no items. */
function submenu(label: string, ...groups: ItemGroup[][]): MenuItem[] {
  const sub = groupsEntries(...groups);
  return sub.length > 0 ? [{ label, sub }] : [];
}

/** The items about the focused track: as in the Track menu, for a header or a lane. */
export function trackItems(): MenuEntry[] {
  return groupsEntries(['track.edit'], ['track.panels']);
}

function focusTrack(t: Track | undefined): void {
  editor.focusTrackId = t?.id ?? editor.focusTrackId;
}

/** The clip's "Gain line" ▸, in pan view "Pan line" ▸: a point at the spot or under it, the whole line. */
function lineMenu(hit: ClipHit, beat: number): MenuItem {
  const pan = editor.clipPanView;
  const line = pan ? 'pan' : 'gain';
  const key: LineKey = pan ? 'panPts' : 'gainPts';
  const point = hit.pt;
  return {
    label: pan ? 'Pan line' : 'Gain line',
    sub: [
      ...(point ? [{ label: `Delete this ${line} point`, run: () => removeClipPoint(hit.clip, key, point) }] : []),
      { label: `Add a ${line} point here`, run: () => addClipPoint(hit.clip, key, beat) },
      { label: pan ? 'Reset pan (centre, no points)' : 'Remove gain points', run: () => clearClipPoints(key) },
      ...items('view.panView'),
    ],
  };
}

/**
 * The clip's menu; the clip becomes the only selected one unless it is selected already. On a
 * fade handle it is just that fade's shapes.
 */
export function openClipMenu(hit: ClipHit, at: MenuSpot): void {
  const clip = hit.clip;
  focusTrack(state.tracks.find((t) => t.id === clip.trackId));
  if (!editor.selection.has(clip.id)) {
    editor.selection.clear();
    editor.selection.add(clip.id);
  }
  afterEdit({ selection: true });
  if (hit.zone === 'fadein' || hit.zone === 'fadeout') {
    showMenu(at.x, at.y, shapeItems(hit.zone === 'fadein' ? 'in' : 'out'));
    return;
  }
  const grouped = clip.group !== undefined;
  showMenu(
    at.x,
    at.y,
    joinParts([
      groupItems('clip.take'),
      [{ label: 'Split here', run: () => splitAndSelectLeft(clip, at.beat) }, ...items('edit.split')],
      [
        ...items('edit.copy', 'edit.cut', 'edit.paste'),
        ...(copiedAttrs ? [{ label: 'Paste attributes', sub: groupItems('pasteAttributes') }] : []),
        ...items('edit.duplicate', 'edit.delete'),
      ],
      [
        ...items('clip.pitch', 'clip.fades'),
        lineMenu(hit, at.beat),
        ...submenu('More editing', ['clip.more']),
        ...items('edit.group', ...(grouped ? ['edit.ungroup'] : []), 'track.duplicate'),
      ],
      [
        ...submenu('Vocal', ['vocal.clean'], ['vocal.tune'], ['vocal.voices']),
        ...submenu('AI', ['ai.tools']),
        ...submenu('Tempo', ['tempo.clip']),
        ...submenu('File', ['source.file']),
      ],
      groupItems('clip.trackPanels'),
    ]),
  );
}

/** The menu of empty lane space; the track under the pointer, if any, is focused. */
export function openLaneMenu(at: MenuSpot): void {
  const track = state.tracks[at.row];
  if (track) {
    focusTrack(track);
    afterEdit({ selection: true });
  }
  const beat = Math.max(0, at.beat);
  const pasteHere: MenuItem = {
    label: 'Paste here',
    key: 'Ctrl+V',
    disabled: command('edit.paste')?.enabled?.() === false,
    run: () => {
      editor.playhead = beat;
      paste();
    },
  };
  showMenu(
    at.x,
    at.y,
    joinParts([
      [{ label: 'Import tracks here…', run: () => void importTracksAt(beat, Math.max(0, at.row)) }],
      [pasteHere, ...items('edit.selectAll'), ...groupItems('lane.loop')],
      track ? trackItems() : items('track.add'),
    ]),
  );
}

/** The track header's menu; the header has selected and focused its track. */
export function openTrackMenu(_t: Track, x: number, y: number): void {
  showMenu(x, y, trackItems());
}

/**
 * A right-click on the lanes (the timeline's mouse handling found what is under it): the clip's
 * menu, or the lane's.
 */
export function openLaneOrClipMenu(event: MouseEvent, hit: ClipHit | null): void {
  const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
  const x = event.clientX - box.left;
  const exact = xToBeat(x);
  const spot = {
    x: event.clientX,
    y: event.clientY,
    beat: snap(hit?.beat ?? exact, event.altKey),
    row: rowAt(event.clientY - box.top),
  };
  if (hit) openClipMenu(hit, spot);
  else openLaneMenu(spot);
}
