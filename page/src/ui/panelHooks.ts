// Where the headers and panels hand over to parts of the editor built on them: the toolbar's edit
// buttons, the track menu, the beat mapper, the library's chosen song and the resizing of tracks. Each part provides its
// functions when it sets up; until then the panels go without (the Beatmapper button stays
// disabled, right-click opens no track menu).

import type { Track } from '../model/project';
import { provided } from '../model/provided';
import type { Source } from '../model/source';

export interface PanelHooks {
  /** Refreshes the enabled state of the toolbar's edit buttons. */
  updateEditTools(): void;
  /** Opens the menu of a track at a point of the window. */
  openTrackMenu(t: Track, x: number, y: number): void;
  /** Opens the beat mapper on a song. */
  openBeatmapper(src: Source): void;
  /** The song chosen last in the library, shown when no clip is selected. */
  activeLibrarySong(): Source | null;
  /** A press on a header's resize strip: the drag that sets the track's height. */
  startTrackResize(index: number, y: number): void;
  /** A double-click on a header's resize strip: the track's default height. */
  resetTrackHeight(index: number): void;
}

const panelParts = provided<PanelHooks>();

export const panelHooks = panelParts.hooks;

/** Installs a part's functions; the returned function removes them again. */
export const providePanelHooks = panelParts.provide;
