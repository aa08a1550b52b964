// A DJ-style transition: the later of two songs moves so that it starts a few bars before the
// earlier one ends, and the two cross-fade over the overlap.

import { edit } from './editPath';
import { dropLoneGroups } from './groups';
import { SPLIT_EDGE, splitClip, splitsAt } from './split';
import { requestStretches } from './stretchRequests';
import '../audio/sourceRecord';
import { clipEnd, clipLenBeats } from '../model/clipTiming';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import { groupMembers } from '../model/groups';
import { toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import { sourceOf } from '../model/sourceTiming';

/** The clip's file name without its extension, as the messages name a song. */
function songTitle(c: Clip): string {
  const name = sourceOf(c.sourceId)?.name ?? c.sourceId.slice(c.sourceId.lastIndexOf('/') + 1);
  return stripExt(name);
}

/**
 * Clips that the move put before beat 0 (members of the later song's group that lie further
 * before it than it moves back) lose what lies before 0, which no playback or export reaches, as
 * a split at beat 0 would cut it off; a fade-in under way keeps fading in to where it ended. A
 * clip wholly before 0 is removed. So every clip starts at beat 0 or later, and no later move of
 * the group (which stops its earliest clip at 0) makes it jump.
 */
function cutAtBeatZero(moved: readonly Clip[]): void {
  for (const c of moved) {
    if (c.startBeat >= 0) continue;
    if (-c.startBeat <= SPLIT_EDGE) {
      // A sliver before 0 is no split: the clip moves onto beat 0, by less than a split's tolerance.
      c.startBeat = 0;
      continue;
    }
    if (!splitsAt(c, 0)) {
      state.clips.splice(state.clips.indexOf(c), 1);
      editor.selection.delete(c.id);
      continue;
    }
    const fadeIn = (c.fadeIn ?? 0) + c.startBeat;
    const rest = splitClip(c, 0)!;
    // The part from 0 on takes the clip's place, and its id, so the selection keeps it.
    state.clips.splice(state.clips.indexOf(c), 1);
    rest.id = c.id;
    if (fadeIn > 0) rest.fadeIn = fadeIn;
  }
  dropLoneGroups();
}

/** Cross-fades two selected songs over `bars` bars: the later one moves with its group. */
export function makeTransition(bars: number): void {
  const selected = selectedClips();
  // One clip per song: the last of each in clip order.
  const perSong = new Map<string, Clip>();
  for (const c of selected) perSong.set(c.sourceId, c);
  if (selected.length < 2 || perSong.size < 2) {
    toast('Select two clips from different songs (Shift+click), then choose Make transition');
    return;
  }
  const order = new Map(state.clips.map((c, i) => [c, i]));
  // The two that start earliest; among those starting together, the earlier in clip order.
  const [a, b] = [...perSong.values()].sort((x, y) => x.startBeat - y.startBeat || order.get(x)! - order.get(y)!) as [
    Clip,
    Clip,
  ];
  const bpb = state.beatsPerBar;
  const aEnd = clipEnd(a);
  // On a bar line, with at least one bar of the first song alone.
  const start = Math.max(a.startBeat + bpb, Math.round((aEnd - bars * bpb) / bpb) * bpb);
  const overlap = aEnd - start;
  if (overlap <= 0) {
    toast('The first clip is too short for that transition');
    return;
  }
  edit({ clips: true, selection: true }, () => {
    const delta = start - b.startBeat;
    // The first song stays put even when it is grouped with the second.
    const moved = groupMembers(b).filter((c) => c !== a);
    for (const c of moved) c.startBeat += delta;
    a.fadeOut = overlap;
    a.fadeOutCurve = 'smooth';
    b.fadeIn = Math.min(overlap, clipLenBeats(b));
    b.fadeInCurve = 'smooth';
    cutAtBeatZero(moved);
    requestStretches(moved);
  });
  toast(`Transition over ${Math.round(overlap / bpb)} bars: "${songTitle(a)}" fades into "${songTitle(b)}"`);
}
