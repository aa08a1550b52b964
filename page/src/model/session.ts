// The project's identity and whether it has changes that are not saved. The mark follows every
// undoable edit; the interface shows it (window title, project name) by listening here.

import { Announcer } from './announcer';

/** The project file the project was opened from or last saved to; `name` is the last part of `path`. */
export interface ProjectHandle {
  readonly desktop: true;
  readonly path: string;
  readonly name: string;
}

export const session = {
  /** The project has changes that are not in its file. */
  unsaved: false,
  projectHandle: null as ProjectHandle | null,
  /** The project keeps copies of its songs in its folder. */
  projectCopyMedia: false,
  /**
   * Songs (by source id) the user chose not to copy into the project folder: not asked about
   * again until another folder is chosen, a project is opened or a new one started.
   */
  mediaDeclined: new Set<string>(),
};

/** Announced after every `setDirty`, with the new value. */
export const dirtyChanged = new Announcer<boolean>();

/** Marks the project as having unsaved changes (true) or as saved (false). */
export function setDirty(unsaved: boolean): void {
  session.unsaved = unsaved;
  dirtyChanged.announce(unsaved);
}

/**
 * Announced just before another project replaces the current one (opened, recovered or new):
 * playback stops, returning to where it started.
 */
export const projectReplacing = new Announcer();
