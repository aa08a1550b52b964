// The library panel's state that other parts read: the active song, which the properties panel
// shows when no clip is selected and tap tempo uses. The timeline sets it when a clip is pressed.

import { Announcer } from '../model/announcer';
import { editor } from '../model/editor';
import type { Source } from '../model/source';

/** The active library song's id (its row is highlighted), or null. */
export let activeLibId: string | null = null;

/** The active library song changed: the new id. */
export const activeLibChanged = new Announcer<string | null>();

export function setActiveLibId(id: string | null): void {
  if (id === activeLibId) return;
  activeLibId = id;
  activeLibChanged.announce(id);
}

/** The active library song, or null. */
export function activeLibrarySong(): Source | null {
  return (activeLibId !== null && editor.sources.get(activeLibId)) || null;
}
