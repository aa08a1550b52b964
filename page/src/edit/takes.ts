// A recorded take on the timeline: placed straight, punched in over the loop region, or as one
// take track per pass round the loop with a comp track; and the comping that later moves a part
// of another take onto the comp. The recording's audio side hands over a saved source.

import { copyClip } from './clipCopies';
import { afterEdit } from '../model/lifecycle';
import { dropTrackStep, edit, isNewestUndo, pushUndo } from './editPath';
import { splitClip } from './split';
import { requestStretches } from './stretchRequests';
import { clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { TRACK_H } from '../model/geometry';
import { fmtTime } from '../model/formats';
import { newId } from '../model/ids';
import { toast } from '../model/messages';
import { makeTrack, state, type Clip, type Track } from '../model/project';
import {
  compName,
  completePasses,
  MIN_REGION_BEATS,
  TAKE_COLOR,
  VOICE_COLOR,
  voiceTrackName,
} from '../model/recording';
import type { Snapshot } from '../model/snapshot';
import { beatToSec, currentTempoMap } from '../model/tempoMap';
import type { Beats } from '../model/units';

/** Cuts at a region's edges closer than this to a clip's edge are no cuts. */
const EDGE = 0.000001;
/** A part shorter than this (beats) is none. */
const MIN_PART_BEATS = 1 / 64;
/** Fades at both ends of a part, so its edges don't click. */
const PART_FADE = 0.03;

/**
 * Empties beats `a`…`b` on a track: clips across either edge are split there, and whatever then
 * lies inside goes. No undo step: callers take it.
 */
export function clearRegion(trackId: string, a: Beats, b: Beats): void {
  for (const edgeBeat of [a, b]) {
    for (const c of state.clips.filter((c) => c.trackId === trackId)) {
      if (c.startBeat < edgeBeat - EDGE && clipEnd(c) > edgeBeat + EDGE) splitClip(c, edgeBeat);
    }
  }
  const inside = new Set(
    state.clips
      .filter((c) => c.trackId === trackId && c.startBeat >= a - EDGE && clipEnd(c) <= b + EDGE)
      .map((c) => c.id),
  );
  state.clips = state.clips.filter((c) => !inside.has(c.id));
  for (const id of inside) editor.selection.delete(id);
}

/**
 * The part of `clip` between beats `a` and `b` as a new clip (with `extra` fields, faded at both
 * ends, without gain or pan lines), or null when less than 1/64 beat of it lies there.
 */
export function clipPart(clip: Clip, a: Beats, b: Beats, extra: Partial<Clip> = {}): Clip | null {
  const s = Math.max(a, clip.startBeat);
  const e = Math.min(b, clipEnd(clip));
  if (e - s < MIN_PART_BEATS) return null;
  const offset = clipSrcAt(clip, s);
  const part = copyClip(clip, {
    ...extra,
    startBeat: s,
    offset,
    length: clipSrcAt(clip, e) - offset,
    fadeIn: PART_FADE,
    fadeOut: PART_FADE,
  });
  delete part.gainPts;
  delete part.panPts;
  return part;
}

/** A voice-over track at `index` (the end by default). */
export function makeVoiceTrack(index = state.tracks.length): Track {
  const track = makeTrack();
  Object.assign(track, { name: voiceTrackName(state.tracks), color: VOICE_COLOR, voice: true });
  state.tracks.splice(index, 0, track);
  return track;
}

/** What a finished recording hands over for placing. */
export interface FinishedTake {
  /** The saved take's source id and its length in seconds. */
  readonly sourceId: string;
  readonly seconds: number;
  readonly startBeat: Beats;
  /** The track chosen when recording began, and the undo step of its making when it was made for this take. */
  readonly trackId: string;
  readonly madeStep: Snapshot | null;
  /** Punch-in: the region replaced. */
  readonly punch: { ls: Beats; le: Beats } | null;
  /** Loop recording: the pass start times and the region, with when (as heard) the buffer begins. */
  readonly loop: { passes: readonly number[]; bufStart: number; start: Beats; end: Beats } | null;
  /** Said after the message: where the take was saved, or that it is only in memory. */
  readonly saved: string;
}

/**
 * Places a kept take as one undoable change. The take shares the step that made its track only
 * while that step is the newest: an edit made while recording has a step of its own after it,
 * and undoing that must not take the take with it.
 */
export function placeFinishedTake(take: FinishedTake): void {
  let track = state.tracks.find((t) => t.id === take.trackId);
  if (!track || !take.madeStep || !isNewestUndo(take.madeStep)) pushUndo();
  track ??= makeVoiceTrack();
  editor.selection.clear();
  const clip: Clip = {
    id: newId('c'),
    trackId: track.id,
    sourceId: take.sourceId,
    startBeat: take.startBeat,
    offset: 0,
    length: take.seconds,
    gain: 1,
  };
  const message = placeAsTakes(track, clip, take) ?? placeAsPunch(track, clip, take) ?? placeStraight(clip, take);
  editor.focusTrackId = track.id;
  requestStretches(state.clips.filter((c) => c.sourceId === take.sourceId));
  afterEdit({ tracks: true, clips: true, selection: true });
  toast(message);
}

function addSelected(clip: Clip): void {
  state.clips.push(clip);
  editor.selection.add(clip.id);
}

function placeStraight(clip: Clip, take: FinishedTake): string {
  addSelected(clip);
  return `Recorded ${fmtTime(take.seconds, false)}${take.saved}`;
}

function placeAsPunch(track: Track, clip: Clip, take: FinishedTake): string | null {
  if (!take.punch) return null;
  const { ls, le } = take.punch;
  const part = clipPart(clip, ls, le);
  if (!part) return "The take didn't reach the punch range — nothing changed";
  clearRegion(track.id, ls, le);
  addSelected(part);
  const seconds = beatToSec(le) - beatToSec(ls);
  return `Punched in ${fmtTime(seconds, false)} on "${track.name}"${take.saved}`;
}

/** Two or more complete passes: a muted take track per pass under the recording track, which becomes the comp. */
function placeAsTakes(track: Track, clip: Clip, take: FinishedTake): string | null {
  if (!take.loop) return null;
  const { passes, bufStart, start, end } = take.loop;
  const tempo = currentTempoMap();
  const loopSec = tempo.beatToSec(end) - tempo.beatToSec(start);
  const offsets = completePasses(passes, bufStart, loopSec, take.seconds);
  if (offsets.length < 2) return null;
  const at = state.tracks.indexOf(track);
  let last: Clip | null = null;
  offsets.forEach((o, i) => {
    const takeTrack = makeTrack();
    Object.assign(takeTrack, {
      name: `Take ${i + 1}`,
      color: TAKE_COLOR,
      voice: true,
      takeOf: track.id,
      mute: true,
      height: Math.max(48, Math.round(0.7 * (track.height ?? TRACK_H))),
    });
    state.tracks.splice(at + 1 + i, 0, takeTrack);
    last = copyClip(clip, { trackId: takeTrack.id, startBeat: start, offset: Math.max(0, o), length: loopSec });
    state.clips.push(last);
  });
  addSelected(copyClip(last!, { trackId: track.id }));
  track.name = compName(track.name);
  return (
    `${offsets.length} takes recorded${take.saved}. "${track.name}" has the last one — to use a different take ` +
    'for a part, set the loop region there and right-click that take → Use this take for the loop region.'
  );
}

/**
 * Throws a take away: the track made for it goes too while empty, with exactly the undo step of
 * its making (an edit made meanwhile keeps its own).
 */
export function discardTake(trackId: string, madeStep: Snapshot | null): void {
  if (!madeStep) return;
  if (state.clips.some((c) => c.trackId === trackId)) return;
  dropTrackStep(madeStep, trackId);
  state.tracks = state.tracks.filter((t) => t.id !== trackId);
  if (editor.focusTrackId === trackId) editor.focusTrackId = null;
  afterEdit({ tracks: true });
}

/** The clip menu's "Use this take for the loop region (comp)": the take's part replaces the comp's. */
export function useTakeForRegion(clip: Clip): void {
  const takeTrack = state.tracks.find((t) => t.id === clip.trackId);
  const comp = state.tracks.find((t) => t.id === takeTrack?.takeOf);
  if (!takeTrack || !comp) {
    toast("This clip isn't a loop-recording take");
    return;
  }
  const { start, end } = editor.loop;
  if (end - start < MIN_REGION_BEATS) {
    toast('Set the loop region (drag on the ruler) over the part to use from this take');
    return;
  }
  const part = clipPart(clip, start, end, { trackId: comp.id });
  if (!part) {
    toast("This take doesn't reach the loop region");
    return;
  }
  edit({ clips: true, selection: true }, () => {
    clearRegion(comp.id, start, end);
    state.clips.push(part);
  });
  toast(`Comp: "${takeTrack.name}" used for the loop region on "${comp.name}"`);
}
