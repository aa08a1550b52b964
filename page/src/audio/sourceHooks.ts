// Where the sources hand over to parts of the editor that build on them: the stems' shared
// timing, time-stretched copies, the timeline's redraw and the library panel. Each part provides
// its functions when it sets up; until then the sources simply have no one to tell.

import { provided } from '../model/provided';
import type { Source } from '../model/source';

export interface SourceHooks {
  /** The stems folder a file belongs to, or null. */
  stemDir(src: Source): string | null;
  /** Makes all stems of each song in the list share one timing. */
  syncStemGroups(list: readonly Source[]): Promise<unknown>;
  /** Brings the source's time-stretched copies in line with its clips. */
  requestStretch(src: Source): void;
  /** Asks for a repaint of the timeline. */
  redraw(): void;
  /** Rebuilds the library list from `libOrder`. */
  renderLibrary(): void;
  /** Refreshes the source's row in the library list. */
  updateLibRow(src: Source): void;
  /** The source is in the preview player. */
  isPreviewed(src: Source): boolean;
  /** Shows or hides the library's button that reopens the last folder (`reopenableFolder`). */
  updateReopenButton(): void;
}

const sourceParts = provided<SourceHooks>();

export const sourceHooks = sourceParts.hooks;

/** Installs a part's functions; the returned function removes them again. */
export const provideSourceHooks = sourceParts.provide;
