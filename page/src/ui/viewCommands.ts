// The View menu's commands: the tools and the snap grid, with their keys and buttons.

import { addCommand } from './commands';
import { setSnapMode, setTool, toggleSnap } from './editModes';
import { choiceItems } from './menuEntries';
import { playheadAnchor } from './navigation';
import { laneSize, scrollVert, setScrollX } from './scrolling';
import { zoomTracks } from './trackHeights';
import { ZOOM_STEP, zoomBy } from './zoom';
import { togglePanView } from '../edit/clipLines';
import { editor, SNAP_LABELS } from '../model/editor';

/** Track heights grow or shrink by this factor a step. */
const TRACKS_STEP = 1.25;
/** ↑ and ↓ scroll the lanes this far; with Shift, and Page Up / Down, by this much of the view. */
const SCROLL_PX = 60;
const PAGE = 0.8;

/** The keys zoom around the playhead; the menu items and buttons around the middle of the view. */
const zoomAnchor = (via: string) => (via === 'key' ? playheadAnchor() : undefined);

function addZoomCommands(): void {
  addCommand({
    id: 'view.zoomIn',
    label: 'Zoom in',
    keys: ['=', 'Ctrl+='],
    repeats: true,
    place: [{ group: 'view.zoom' }, { button: { row: 'tbZoom', id: 'tbZoomIn', text: '+', tip: 'Zoom in (+)' } }],
    run: (how) => zoomBy(ZOOM_STEP, zoomAnchor(how.via)),
  });
  addCommand({
    id: 'view.zoomOut',
    label: 'Zoom out',
    keys: ['-', 'Ctrl+-'],
    repeats: true,
    place: [
      { group: 'view.zoom', before: 'view.zoomIn' },
      { button: { row: 'tbZoom', id: 'tbZoomOut', text: '−', tip: 'Zoom out (-)' } },
    ],
    run: (how) => zoomBy(1 / ZOOM_STEP, zoomAnchor(how.via)),
  });
  addCommand({
    id: 'view.tallerTracks',
    label: 'Taller tracks',
    keys: [']', 'Ctrl+Up'],
    repeats: true,
    place: [{ group: 'view.zoom' }],
    run: () => zoomTracks(TRACKS_STEP),
  });
  addCommand({
    id: 'view.shorterTracks',
    label: 'Shorter tracks',
    keys: ['[', 'Ctrl+Down'],
    repeats: true,
    place: [{ group: 'view.zoom' }],
    run: () => zoomTracks(1 / TRACKS_STEP),
  });
  const scrolls: Array<[string, string, string, () => void]> = [
    ['view.scrollUp', 'Scroll up', 'Up', () => scrollVert(-SCROLL_PX)],
    ['view.scrollDown', 'Scroll down', 'Down', () => scrollVert(SCROLL_PX)],
    ['view.pageUp', 'Scroll a page up', 'Shift+Up', () => scrollVert(-PAGE * laneSize().height)],
    ['view.pageDown', 'Scroll a page down', 'Shift+Down', () => scrollVert(PAGE * laneSize().height)],
    ['view.pageLeft', 'Scroll a page left', 'PageUp', () => setScrollX(editor.scrollX - PAGE * laneSize().width)],
    ['view.pageRight', 'Scroll a page right', 'PageDown', () => setScrollX(editor.scrollX + PAGE * laneSize().width)],
  ];
  for (const [id, label, key, run] of scrolls) addCommand({ id, label, keys: [key], repeats: true, run });
}

export function addViewCommands(): void {
  addZoomCommands();
  addCommand({
    id: 'view.selectTool',
    label: 'Select / move tool',
    keys: ['V'],
    checked: () => editor.tool === 'select',
    place: [
      { group: 'view.tools' },
      {
        button: {
          row: 'tbTools',
          id: 'toolSelect',
          text: '↖',
          tip: 'Select / move tool (V): click clips to select them, drag to move',
        },
      },
    ],
    run: () => setTool('select'),
  });
  addCommand({
    id: 'view.splitTool',
    label: 'Split tool',
    keys: ['C', 'B'],
    checked: () => editor.tool === 'split',
    place: [
      { group: 'view.tools' },
      {
        button: {
          row: 'tbTools',
          id: 'toolSplit',
          text: '✂',
          tip: 'Split tool (C): click a clip to cut it in two at that spot',
        },
      },
    ],
    run: () => setTool('split'),
  });
  addCommand({
    id: 'view.panView',
    label: () => (editor.clipPanView ? 'Show gain lines' : 'Show pan lines'),
    keys: ['P'],
    place: [
      { group: 'view.tools' },
      {
        button: {
          row: 'tbTools',
          id: 'btnPanView',
          text: '⇅',
          tip: "Pan lines (P): show each clip's pan line instead of its gain line. Top = left, bottom = right; double-click the line to add points",
          lit: () => editor.clipPanView,
        },
      },
    ],
    run: togglePanView,
  });
  addCommand({
    id: 'view.snap',
    label: 'Snap to',
    place: [{ group: 'view.tools' }],
    sub: () => choiceItems(SNAP_LABELS, editor.snapMode, setSnapMode),
  });
  // F8 works in text fields too (it types nothing), but not while a project question waits.
  addCommand({
    id: 'view.toggleSnap',
    label: 'Snap on / off',
    keys: ['F8'],
    context: 'outsideQuestions',
    run: toggleSnap,
  });
}
