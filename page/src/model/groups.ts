// Clip groups: clips that carry the same group id are selected and moved together. A group is
// nothing but that shared id; the timeline draws a stripe in the group's own colour along them.

import { state, type Clip } from './project';

/** Every clip of `c`'s group, or `c` alone when it has none. */
export function groupMembers(c: Clip): Clip[] {
  const group = c.group;
  return group === undefined ? [c] : state.clips.filter((o) => o.group === group);
}

/** The stripe colour of a group: a hue from its id, so a group keeps its colour across runs. */
export function groupColor(group: string): string {
  let h = 0;
  for (let i = 0; i < group.length; i++) h = (h * 31 + group.charCodeAt(i)) % 360;
  return `hsl(${h}, 85%, 62%)`;
}
