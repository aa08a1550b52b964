// Grouping clips so that they are selected and moved together.

import { edit } from './editPath';
import { newId } from '../model/ids';
import { toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';

/**
 * Gives copies of grouped clips groups of their own, so that they never join the clips they were
 * copied from: within one call every old group becomes one new group. A copy that is the only one
 * of its group in the call would form a group of one, which groups nothing, so it gets none.
 */
export function freshGroups<T extends Clip[]>(copies: T): T {
  const counts = countGroups(copies);
  const renamed = new Map<string, string>();
  for (const c of copies) {
    if (c.group === undefined) continue;
    if (counts.get(c.group)! < 2) {
      delete c.group;
      continue;
    }
    let group = renamed.get(c.group);
    if (group === undefined) renamed.set(c.group, (group = newId('g')));
    c.group = group;
  }
  return copies;
}

function countGroups(clips: readonly Clip[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const c of clips) if (c.group !== undefined) counts.set(c.group, (counts.get(c.group) ?? 0) + 1);
  return counts;
}

/**
 * Ends the groups that lost all members but one (to a delete, a regrouping, a deleted track): a
 * group of one would still draw its stripe while grouping nothing.
 */
export function dropLoneGroups(): void {
  const counts = countGroups(state.clips);
  for (const c of state.clips) if (c.group !== undefined && counts.get(c.group)! < 2) delete c.group;
}

/** Puts the selected clips into one new group, taking them out of the groups they were in. */
export function groupSelection(): void {
  const clips = selectedClips();
  if (clips.length < 2) {
    toast('Select two or more clips to group (Shift+click, or drag a box)');
    return;
  }
  edit({ clips: true }, () => {
    const group = newId('g');
    for (const c of clips) c.group = group;
    dropLoneGroups();
  });
  toast(`Grouped ${clips.length} clips — they now move together (Ctrl+Shift+G ungroups)`);
}

/** Ends every group that a selected clip belongs to, for its unselected members too. */
export function ungroupSelection(): void {
  const groups = new Set(selectedClips().flatMap((c) => (c.group === undefined ? [] : [c.group])));
  if (groups.size === 0) {
    toast('No grouped clips selected');
    return;
  }
  edit({ clips: true }, () => {
    for (const c of state.clips) if (c.group !== undefined && groups.has(c.group)) delete c.group;
  });
  toast('Ungrouped');
}
