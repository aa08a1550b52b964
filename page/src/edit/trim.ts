// Trimming a clip's ends by hand, and the repeat copies a trim of the end can lay after it. The
// drag takes the undo step and reckons from the clip as it found it (`ClipWindow`); these change
// the project without one.
//
// A reversed clip plays its window from the end back to the start, so its left edge is where the
// window ends and its right edge where the window begins: a trim removes (or brings back) the
// audio heard at the edge it moves, as a split there would.

import { copyClip } from './clipCopies';
import '../audio/sourceRecord';
import { clipBeatAt, clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { newId } from '../model/ids';
import { toast } from '../model/messages';
import { state, type Clip, type PointList } from '../model/project';
import { matched, sourceOf } from '../model/sourceTiming';
import type { Beats, FileSec } from '../model/units';

/** The shortest a trim leaves a clip, in beats. */
export const MIN_TRIM: Beats = 1 / 32;
/** The most copies one trim lays. */
export const MAX_REPEATS = 1000;

/** A clip's place and window where a drag found it. */
export interface ClipWindow {
  readonly startBeat: Beats;
  readonly offset: FileSec;
  readonly length: FileSec;
}

export interface ClipLines {
  readonly gainPts: PointList | undefined;
  readonly panPts: PointList | undefined;
}

/** The clip as it was at `orig`. */
function asFound(c: Clip, orig: ClipWindow): Clip {
  return { ...c, startBeat: orig.startBeat, offset: orig.offset, length: orig.length };
}

/** The file's length, or the window's end while it is unknown. */
function fileLength(c: Clip, orig: ClipWindow): FileSec {
  return sourceOf(c.sourceId)?.duration ?? orig.offset + orig.length;
}

/** Gives `c` the window that plays `secs` seconds of file from its start, keeping the edge heard at its end. */
function holdFromStart(c: Clip, orig: ClipWindow, secs: FileSec): void {
  if (c.reverse) c.offset = orig.offset + orig.length - secs;
  else c.offset = orig.offset;
  c.length = secs;
}

/**
 * Moves the start of `c` to `wanted`, the end staying where it was: not before the file's first
 * sample (a reversed clip: its last), not before beat 0, and leaving at least `MIN_TRIM`. Gain
 * and pan points stay with the music: new lists, since copies of the clip may share these.
 */
export function trimStart(c: Clip, orig: ClipWindow, lines: ClipLines, wanted: Beats): void {
  const found = asFound(c, orig);
  const end = clipEnd(found);
  const windowEnd = orig.offset + orig.length;
  // As far left as the file reaches: before the window's start, or for a reversed clip past its end.
  const room = c.reverse ? fileLength(c, orig) - windowEnd : orig.offset;
  const earliest = clipBeatAt(found, orig.offset - room);
  const nb = Math.min(end - MIN_TRIM, Math.max(wanted, earliest, 0));
  if (c.reverse) {
    c.offset = orig.offset;
    c.length = clipSrcAt({ ...found, startBeat: nb }, end) - orig.offset;
  } else {
    c.offset = clipSrcAt(found, nb);
    c.length = windowEnd - c.offset;
  }
  c.startBeat = nb;
  const shift = nb - orig.startBeat;
  const moved = (pts: PointList | undefined) => pts?.map((p) => ({ r: p.r - shift, v: p.v }));
  if (lines.gainPts) c.gainPts = moved(lines.gainPts)!;
  if (lines.panPts) c.panPts = moved(lines.panPts)!;
}

/** Whether a trim of the end of `c` repeats it: with Shift, or for a beat-matched loop file. */
export function repeatsOnTrim(c: Clip, shift: boolean): boolean {
  if (shift) return true;
  const src = sourceOf(c.sourceId);
  return !!src?.loopKind && matched(src);
}

/**
 * Moves the end of `c` to `nb`. In repeat mode (`repeat`), once `nb` passes the end the clip
 * would have at its unit length (its length at the first move with Shift, else all the file
 * allows), the clip takes that length and copies fill up to `nb` (`setRepeats`, reusing and
 * dropping those of `repeats`); otherwise the copies go and the clip ends at `nb`, within the
 * shortest and longest it can be.
 */
export function trimEnd(c: Clip, orig: ClipWindow, nb: Beats, repeat: boolean, shift: boolean, repeats: Clip[]): void {
  const found = asFound(c, orig);
  // A reversed clip grows to the right into the file before its window.
  const longest = c.reverse ? orig.offset + orig.length : fileLength(c, orig) - orig.offset;
  const shortest = clipSrcAt(found, orig.startBeat + MIN_TRIM) - orig.offset;
  const unit = shift ? orig.length : longest;
  if (repeat && nb > clipBeatAt(found, orig.offset + unit)) {
    holdFromStart(c, orig, unit);
    setRepeats(c, nb, repeats);
    return;
  }
  setRepeats(c, null, repeats);
  holdFromStart(c, orig, Math.min(longest, Math.max(shortest, clipSrcAt(found, nb) - orig.offset)));
}

/**
 * Copies of `c` laid back to back from its end while the next would start before `target` −
 * `MIN_TRIM` (at most `MAX_REPEATS`), the last cut to end at `target`. `made` holds the copies of
 * this drag: they are reused, and those no longer needed deleted; null deletes them all.
 */
export function setRepeats(c: Clip, target: Beats | null, made: Clip[]): void {
  let n = 0;
  if (target !== null) {
    let next = clipEnd(c);
    while (next < target - MIN_TRIM && n < MAX_REPEATS) {
      let copy = made[n];
      if (!copy) {
        copy = copyClip(c);
        state.clips.push(copy);
        made.push(copy);
      }
      Object.assign(copy, { ...c, id: copy.id, startBeat: next });
      if (clipEnd(copy) > target) {
        const secs = clipSrcAt(copy, target) - copy.offset;
        if (c.reverse) copy.offset += copy.length - secs;
        copy.length = secs;
      }
      next = clipEnd(copy);
      n++;
    }
  }
  const dropped = new Set(made.splice(n).map((copy) => copy.id));
  if (dropped.size === 0) return;
  state.clips = state.clips.filter((o) => !dropped.has(o.id));
  for (const id of dropped) editor.selection.delete(id);
}

/** On release: the clip and its copies become one group, all selected; says how many were made. */
export function groupRepeats(c: Clip, made: readonly Clip[]): void {
  if (made.length === 0) return;
  const group = c.group ?? newId('g');
  for (const o of [c, ...made]) {
    o.group = group;
    editor.selection.add(o.id);
  }
  const n = made.length;
  toast(`Repeated ${n} more time${n === 1 ? '' : 's'} — grouped, so they move together`);
}
