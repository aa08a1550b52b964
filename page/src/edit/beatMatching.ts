// Setting a song's timing by hand: typing or tapping its tempo, switching beat matching, marking
// a downbeat and measuring the tempo to a later one, going back to the detected timing, and
// nudging clips by milliseconds. Each is one undoable step; each timing change rewrites the
// file's analysis cache, passes on to its sibling stems and asks for new stretched copies.

import { edit } from './editPath';
import { saveCache } from '../audio/analysisCache';
import { shareStemTiming } from '../audio/sharedTiming';
import { requestStretch } from '../audio/stretchQueue';
import { Announcer } from '../model/announcer';
import { clipBeatAt, clipEnd, clipSrcAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import { MAX_FILE_BPM, MIN_FILE_BPM, type Source } from '../model/source';
import { sourceOf } from '../model/sourceTiming';
import { spb } from '../model/tempoMap';
import type { Beats, FileSec } from '../model/units';

/** `x` modulo `m`, never negative. */
const mod = (x: number, m: number) => ((x % m) + m) % m;

/** What follows every change of a file's timing by hand, inside its undo step. */
function timingChanged(src: Source): void {
  saveCache(src);
  shareStemTiming(src);
  requestStretch(src);
}

/** Sets the file's own tempo, rounded to 0.01; nothing outside 20–400 or when unchanged. */
export function setSourceBpm(src: Source, bpm: number): void {
  const v = Math.round(bpm * 100) / 100;
  if (!(v >= MIN_FILE_BPM && v <= MAX_FILE_BPM) || v === src.bpm) return;
  edit({ sources: true }, () => {
    src.bpm = v;
    timingChanged(src);
  });
}

export function setBeatmatch(src: Source, on: boolean): void {
  edit({ sources: true }, () => {
    src.beatmatch = on;
    timingChanged(src);
  });
}

/** The clip the beat tools work on: the first selected clip under the playhead, else the first selected. */
export function beatClip(playhead: Beats = editor.playhead): Clip | null {
  const selected = state.clips.filter((c) => editor.selection.has(c.id));
  return selected.find((c) => c.startBeat <= playhead && playhead <= clipEnd(c)) ?? selected[0] ?? null;
}

/**
 * Moves the clip so that second `t` of its file lies on the nearest whole timeline beat, and
 * further on by whole beats should its start fall below 0. Returns the beat where `t` now lies.
 */
export function alignSourceTimeToGrid(c: Clip, t: FileSec): Beats {
  const at = clipBeatAt(c, t);
  const target = Math.round(at);
  c.startBeat += target - at;
  const onward = c.startBeat < 0 ? Math.ceil(-c.startBeat) : 0;
  c.startBeat += onward;
  return target + onward;
}

/**
 * The first step of finding a tempo by hand: the playhead is on a downbeat inside the clip.
 * The file's beat grid is made to pass through it, and the clip to put it on a whole beat.
 */
export function markBeat(playhead: Beats = editor.playhead): void {
  const c = beatClip(playhead);
  if (!c || playhead < c.startBeat || playhead > clipEnd(c)) {
    toast('Select a clip and put the playhead on a beat inside it');
    return;
  }
  const src = sourceOf(c.sourceId);
  if (!src?.bpm) {
    toast('Enter or tap a tempo first');
    return;
  }
  const bpm = src.bpm;
  edit({ sources: true, clips: true, view: true }, () => {
    const t = clipSrcAt(c, playhead);
    // One steady tempo from here on.
    src.beatMap = null;
    src.markA = t;
    src.firstBeat = mod(t, 60 / bpm);
    timingChanged(src);
    editor.playhead = alignSourceTimeToGrid(c, t);
    toast('Downbeat marked. Now put the playhead on a downbeat a few bars later and press Shift+D.');
  });
}

/**
 * The second step: the playhead is on a downbeat some bars after the mark. Counting whole bars
 * between the two gives a precise tempo even when the current one is a rough guess.
 */
export function measureTempo(playhead: Beats = editor.playhead): void {
  const c = beatClip(playhead);
  const src = c && sourceOf(c.sourceId);
  if (!c || !src) {
    toast('Select a clip first');
    return;
  }
  const markA = src.markA;
  if (markA == null) {
    toast('Mark a downbeat first: put the playhead on beat 1 of a bar and press D');
    return;
  }
  const dt = Math.abs(clipSrcAt(c, playhead) - markA);
  if (dt < 1) {
    toast('Move at least a second away from the first mark');
    return;
  }
  const guess = src.bpm || 120;
  const bars = Math.max(1, Math.round((dt * guess) / 60 / state.beatsPerBar));
  const bpm = Math.round(((bars * state.beatsPerBar * 60) / dt) * 1000) / 1000;
  edit({ sources: true, clips: true }, () => {
    src.beatMap = null;
    src.bpm = bpm;
    src.firstBeat = mod(markA, 60 / bpm);
    timingChanged(src);
    alignSourceTimeToGrid(c, markA);
    toast(`Tempo measured: ${bpm} BPM (${bars} bar${bars === 1 ? '' : 's'} between your marks)`);
  });
}

/** Slides the selected clips by `ms` milliseconds at the tempo where each starts, not below 0. */
export function nudgeClips(ms: number): void {
  const clips = state.clips.filter((c) => editor.selection.has(c.id));
  if (clips.length === 0) return;
  edit({ clips: true }, () => {
    for (const c of clips) c.startBeat = Math.max(0, c.startBeat + ms / 1000 / spb(c.startBeat));
    for (const src of new Set(clips.map((c) => sourceOf(c.sourceId)))) if (src) requestStretch(src);
  });
}

/** Back to the detected tempo and first beat; the mark and the beat map go. */
export function redetect(src: Source): void {
  const detected = src.detectedBpm;
  if (!detected) {
    toast('No tempo was detected for this file');
    return;
  }
  edit({ sources: true }, () => {
    src.bpm = detected;
    if (src.detectedFirstBeat != null) src.firstBeat = src.detectedFirstBeat;
    src.markA = null;
    src.beatMap = null;
    timingChanged(src);
  });
}

// --- Tap tempo ---------------------------------------------------------------------------------

/** A pause longer than this starts the taps over. */
const TAP_RESTART_MS = 2000;
/** Taps kept: 16 intervals. */
const TAPS_KEPT = 17;
/** Taps needed for a tempo. */
const TAPS_NEEDED = 4;
/** After this long without a tap, the tempo tapped becomes the file's. */
const TAP_COMMIT_MS = 1500;

const taps: number[] = [];
let tapped: Source | null = null;
let commitTimer: ReturnType<typeof setTimeout> | undefined;

/** The label of the Tap button changed; the properties panel shows it. */
export const tapLabelChanged = new Announcer<string>();

function tappedBpm(): number | null {
  if (taps.length < TAPS_NEEDED) return null;
  return Math.round(((60000 * (taps.length - 1)) / (taps.at(-1)! - taps[0]!)) * 10) / 10;
}

/** "Tap: {bpm}" once the taps give a tempo, "Tap ({count}/4)" before, "Tap tempo" without taps. */
export function tapLabel(): string {
  const bpm = tappedBpm();
  if (bpm !== null) return `Tap: ${bpm}`;
  return taps.length > 0 ? `Tap (${taps.length}/${TAPS_NEEDED})` : 'Tap tempo';
}

function commitTaps(): void {
  const bpm = tappedBpm();
  const src = tapped;
  taps.length = 0;
  tapped = null;
  if (bpm !== null && src) {
    setSourceBpm(src, bpm);
    // Said only when the file has it now: a tapped tempo out of range changes nothing.
    if (src.bpm === Math.round(bpm * 100) / 100) toast(`Tempo set to ${bpm} BPM by tapping`);
  }
  tapLabelChanged.announce(tapLabel());
}

/**
 * One tap along with the beat, for the clip of the beat tools or else the song selected in the
 * library. `now` is a monotonic clock in milliseconds.
 */
export function tapTempo({
  librarySong = null,
  now = performance.now(),
}: { librarySong?: Source | null; now?: number } = {}): void {
  const clip = beatClip();
  const src = (clip && sourceOf(clip.sourceId)) ?? librarySong;
  if (!src) {
    toast('Select a clip or library file, then tap along');
    return;
  }
  if (taps.length > 0 && now - taps.at(-1)! > TAP_RESTART_MS) taps.length = 0;
  taps.push(now);
  if (taps.length > TAPS_KEPT) taps.shift();
  tapped = src;
  clearTimeout(commitTimer);
  commitTimer = setTimeout(commitTaps, TAP_COMMIT_MS);
  tapLabelChanged.announce(tapLabel());
}
