// Where the timeline's mouse handling hands over to the menus: the context menus of clips and of
// empty lane space. They provide their function when they set up; until then a right-click on the
// lanes opens nothing.

import { provided } from '../model/provided';
import type { ClipHit } from './hitTest';

export interface TimelineHooks {
  /** A right-click on the lanes: the clip under it (`hit`), or empty lane space (null). */
  openLaneMenu(event: MouseEvent, hit: ClipHit | null): void;
}

const timelineParts = provided<TimelineHooks>();

export const timelineHooks = timelineParts.hooks;

/** Installs a part's functions; the returned function removes them again. */
export const provideTimelineHooks = timelineParts.provide;
