// Copies of clips: all of a clip's fields under a new id. Point lists are shared, not copied:
// they are replaced, never changed in place.

import { freshGroups } from './groups';
import { newId } from '../model/ids';
import { state, type Clip } from '../model/project';

export function copyClip(c: Readonly<Clip>, changes: Partial<Clip> = {}): Clip {
  return { ...c, id: newId('c'), ...changes };
}

/** Appends `copies` to the clip list as one batch: copies of a group form a new group of their own. */
export function addCopies(copies: Clip[]): Clip[] {
  state.clips.push(...freshGroups(copies));
  return copies;
}
