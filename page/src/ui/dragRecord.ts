// The record of the mouse drag under way on the timeline: one at a time, from a press to its
// release. The gestures own it; the view reads it (the marquee's box, and no auto-scroll while
// one exists).

import type { Clip, PointList, LinePoint } from '../model/project';
import type { Beats, FileSec } from '../model/units';

export type DragType =
  'marquee' | 'move' | 'trim-left' | 'trim-right' | 'fadein' | 'fadeout' | 'gain' | 'pan' | 'gainpt' | 'panpt';

/** A moving clip where it was at the first move. */
export interface MoveOrigin {
  readonly clip: Clip;
  readonly startBeat: Beats;
  readonly row: number;
}

/** The pressed clip's window at the first move. */
export interface ClipOrigin {
  readonly startBeat: Beats;
  readonly offset: FileSec;
  readonly length: FileSec;
}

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
  orig: MoveOrigin[] | ClipOrigin | null;
  origPts: { gainPts: PointList | undefined; panPts: PointList | undefined } | null;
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
