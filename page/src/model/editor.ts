// The editor's own state around the project: view, selection, tool and modes, and the source
// table. The view group is saved with the project; the rest lives only while the page runs.

import type { Source } from './source';
import type { Beats } from './units';

export type SnapMode = 'bar' | 'beat' | 'half' | 'quarter' | 'off';
export type StretchMode = 'pitch' | 'resample';
export type Tool = 'select' | 'split';

export const SNAP_LABELS: Readonly<Record<SnapMode, string>> = {
  bar: 'Bar',
  beat: 'Beat',
  half: '1/2 beat',
  quarter: '1/4 beat',
  off: 'Off',
};
export const STRETCH_LABELS: Readonly<Record<StretchMode, string>> = {
  pitch: 'Keep pitch',
  resample: 'Vinyl (pitch follows)',
};

/** Saved in the project file's `view` object. */
export interface ViewState {
  /** Horizontal zoom. */
  pxPerBeat: number;
  scrollX: number;
  scrollY: number;
  /** The playhead while stopped. */
  playhead: Beats;
  loop: { on: boolean; start: Beats; end: Beats };
  snapMode: SnapMode;
  stretchMode: StretchMode;
  metronomeOn: boolean;
  metronomeVol: number;
}

export interface EditorState extends ViewState {
  projectName: string;
  selection: Set<string>;
  trackSel: Set<string>;
  focusTrackId: string | null;
  tool: Tool;
  clipPanView: boolean;
  /** The library's chosen song (the source id): pressed on in the library or as a clip's song. */
  activeSong: string | null;
  sources: Map<string, Source>;
}

export function defaultView(): ViewState {
  return {
    pxPerBeat: 24,
    scrollX: 0,
    scrollY: 0,
    playhead: 0,
    loop: { on: false, start: 0, end: 8 },
    snapMode: 'beat',
    stretchMode: 'pitch',
    metronomeOn: false,
    metronomeVol: 0.6,
  };
}

function defaultEditor(): EditorState {
  return {
    ...defaultView(),
    projectName: 'Untitled',
    selection: new Set(),
    trackSel: new Set(),
    focusTrackId: null,
    tool: 'select',
    clipPanView: false,
    activeSong: null,
    sources: new Map(),
  };
}

export const editor: EditorState = defaultEditor();

/** Back to a fresh start, sources included. */
export function resetEditor(): void {
  Object.assign(editor, defaultEditor());
}
