// Whether the project has changes that are not saved. The mark follows every undoable edit; the
// interface shows it (window title, project name) by listening here.

import { Announcer } from './announcer';

export const session = {
  /** The project has changes that are not in its file. */
  unsaved: false,
};

/** Announced after every `setDirty`, with the new value. */
export const dirtyChanged = new Announcer<boolean>();

/** Marks the project as having unsaved changes (true) or as saved (false). */
export function setDirty(unsaved: boolean): void {
  session.unsaved = unsaved;
  dirtyChanged.announce(unsaved);
}
