// The record of the mouse drag under way on the timeline: one at a time, from a press to its
// release. The gestures own it; the view reads it (the marquee's box, and no auto-scroll while
// one exists).

import type { MoveOrigin } from '../edit/moveClips';
import type { ClipLines, ClipWindow } from '../edit/trim';
import type { Clip, LinePoint } from '../model/project';

export type DragType =
  'marquee' | 'move' | 'trim-left' | 'trim-right' | 'fadein' | 'fadeout' | 'gain' | 'pan' | 'gainpt' | 'panpt';

export interface Drag {
  readonly type: DragType;
  /** The clip pressed on (for a copying move: its copy). */
  clip: Clip | null;
  readonly startX: number;
  readonly startY: number;
  readonly startRow: number;
  /** False until the mouse went past the drag threshold. */
  moved: boolean;
  /** Ctrl (or Command) or Alt was held at the press. */
  readonly copy: boolean;
  /** Alt was held and the press was on a clip body: Alt copies, snapping stays on. */
  readonly altCopy: boolean;
  /** The gain or pan point dragged, and its list. */
  pt: LinePoint | null;
  readonly key: 'gainPts' | 'panPts' | null;
  /** `move`: every moving clip; other clip drags: the clip's window. */
  orig: MoveOrigin[] | ClipWindow | null;
  origPts: ClipLines | null;
  /** `gain`: the gain-point multiplier under the press; */
  lineVal: number;
  /** `pan`: the pan under the press. */
  panBase: number;
  /** `move`: tracks when it began, and the ids of tracks it made. */
  baseCount: number;
  autoTracks: string[];
  /** `trim-right`: the repeat copies made during this drag. */
  repeats: Clip[];
  /** `marquee`: the moving corner, the selection to add to, Shift and Alt at the press. */
  x1: number;
  y1: number;
  base: Set<string>;
  readonly shift: boolean;
  readonly alt: boolean;
}

/** A drag pressed at (x, y) on `row`, with nothing recorded yet. */
export function newDrag(
  type: DragType,
  at: { x: number; y: number; row: number },
  fields: Partial<Pick<Drag, 'clip' | 'copy' | 'altCopy' | 'pt' | 'key' | 'base' | 'shift' | 'alt'>> = {},
): Drag {
  return {
    type,
    clip: null,
    startX: at.x,
    startY: at.y,
    startRow: at.row,
    moved: false,
    copy: false,
    altCopy: false,
    pt: null,
    key: null,
    orig: null,
    origPts: null,
    lineVal: 1,
    panBase: 0,
    baseCount: 0,
    autoTracks: [],
    repeats: [],
    x1: at.x,
    y1: at.y,
    base: new Set(),
    shift: false,
    alt: false,
    ...fields,
  };
}
