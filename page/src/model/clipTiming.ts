// Where a clip's file is heard on the timeline. A file that is not beat-matched plays at its own
// speed and only its start is tied to the grid; a beat-matched one plays one of its beats per
// timeline beat, following every tempo change and every anchor of its beat map.

import type { Clip } from './project';
import { matched, sourceOf, srcBeatAt, srcTimeAtBeat } from './sourceTiming';
import { beatToSec, secToBeat } from './tempoMap';
import type { Beats, FileSec } from './units';

/** Seconds of the file heard at timeline beat `b`. */
export function clipSrcAt(c: Clip, b: Beats): FileSec {
  const src = sourceOf(c.sourceId);
  if (!matched(src)) return c.offset + beatToSec(b) - beatToSec(c.startBeat);
  return srcTimeAtBeat(src, srcBeatAt(src, c.offset) + (b - c.startBeat));
}

/** The timeline beat at which second `t` of the file is heard. */
export function clipBeatAt(c: Clip, t: FileSec): Beats {
  const src = sourceOf(c.sourceId);
  if (!matched(src)) return secToBeat(beatToSec(c.startBeat) + (t - c.offset));
  return c.startBeat + srcBeatAt(src, t) - srcBeatAt(src, c.offset);
}

export function clipLenBeats(c: Clip): Beats {
  return clipBeatAt(c, c.offset + c.length) - c.startBeat;
}

export function clipEnd(c: Clip): Beats {
  return c.startBeat + clipLenBeats(c);
}
