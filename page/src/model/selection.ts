// The selected clips, as records: the selection itself holds clip ids.

import { editor } from './editor';
import { state, type Clip } from './project';

/** The selected clips in clip-list order. */
export function selectedClips(): Clip[] {
  const selection = editor.selection;
  return selection.size === 0 ? [] : state.clips.filter((c) => selection.has(c.id));
}
