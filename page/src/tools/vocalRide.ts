// The vocal rider: a clip's gain line drawn from the loudness of its vocal, so quiet phrases
// come up and loud ones go down. The measuring and the line are pure functions over decoded
// audio; `vocalRide` writes the lines of the selected clips as one undo step.

import type { DecodedAudio } from '../audio/decodedAudio';
import { ensureDecoded } from '../audio/decoding';
import { edit } from '../edit/editPath';
import { clipBeatAt } from '../model/clipTiming';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import { state, type Clip, type LinePoint } from '../model/project';
import { selectedClips } from '../model/selection';
import type { FileSec } from '../model/units';
import { addCommand } from '../ui/commands';

/** One level per this long a stretch of the file: short enough to follow phrases. */
const WINDOW_SEC = 0.05;
/** Windows this far below the loudest are gaps between phrases, whose noise is never turned up. */
const ACTIVE_RANGE_DB = 35;
/** Fewer sung windows than this is too little to ride. */
const MIN_ACTIVE = 4;
/** The smoothing reaches this many windows each side (about 0.6 s in all): phrases, not syllables. */
const SMOOTH_REACH = 6;
/** A line point every this many windows (0.25 s) before simplifying. */
const POINT_EVERY = 5;
/** Points whose removal bends the line by no more than this are left out. */
const TOLERANCE_DB = 0.5;
/** Keeps a silent window's level finite. */
const SILENCE = 1e-12;

/** A point of the ridden line: file seconds and the correction in dB. */
export interface RidePoint {
  readonly t: FileSec;
  readonly db: number;
}

/** Samples of one window: counted in samples, so 0.15 s is exactly three windows. */
export function windowSamples(rate: number): number {
  return Math.round(WINDOW_SEC * rate);
}

/**
 * The level in dB of every whole window of file seconds `from` … `to`, of the average of the
 * first two channels (a mono file's one channel counts twice, which is the channel itself).
 */
export function windowLevels(audio: DecodedAudio, from: FileSec, to: FileSec): number[] {
  const k = windowSamples(audio.sampleRate);
  const left = audio.getChannelData(0);
  const right = audio.numberOfChannels > 1 ? audio.getChannelData(1) : left;
  const first = Math.max(0, Math.round(from * audio.sampleRate));
  const end = Math.min(audio.length, Math.round(to * audio.sampleRate));
  const levels: number[] = [];
  for (let start = first; k > 0 && start + k <= end; start += k) {
    let sum = 0;
    for (let i = start; i < start + k; i++) {
      const m = (left[i]! + right[i]!) / 2;
      sum += m * m;
    }
    levels.push(10 * Math.log10(sum / k + SILENCE));
  }
  return levels;
}

/**
 * Each window's wanted correction in dB toward the median sung level, within ±`range`; 0 for the
 * gaps between phrases. Null when too few windows are sung to ride.
 */
export function rideCorrections(levels: readonly number[], range: number): number[] | null {
  const top = Math.max(...levels);
  const active = (level: number) => level > top - ACTIVE_RANGE_DB;
  const sung = levels.filter(active).sort((a, b) => a - b);
  if (sung.length < MIN_ACTIVE) return null;
  const target = sung[Math.floor(sung.length / 2)]!;
  return levels.map((level) => (active(level) ? Math.min(range, Math.max(-range, target - level)) : 0));
}

/** The moving average over each value and up to `SMOOTH_REACH` neighbours on each side. */
export function smooth(values: readonly number[]): number[] {
  return values.map((_, i) => {
    const a = Math.max(0, i - SMOOTH_REACH);
    const b = Math.min(values.length - 1, i + SMOOTH_REACH);
    let sum = 0;
    for (let j = a; j <= b; j++) sum += values[j]!;
    return sum / (b - a + 1);
  });
}

/** Keeps the ends, and between two kept points the farthest one (in dB) more than the tolerance off their line. */
export function simplify(points: readonly RidePoint[]): RidePoint[] {
  if (points.length < 3) return [...points];
  const keep = new Set([0, points.length - 1]);
  const spans: Array<[number, number]> = [[0, points.length - 1]];
  while (spans.length > 0) {
    const [a, b] = spans.pop()!;
    const pa = points[a]!;
    const pb = points[b]!;
    let far = -1;
    let farOff = TOLERANCE_DB;
    for (let i = a + 1; i < b; i++) {
      const p = points[i]!;
      const onLine = pa.db + ((pb.db - pa.db) * (p.t - pa.t)) / (pb.t - pa.t);
      const off = Math.abs(p.db - onLine);
      if (off > farOff) [far, farOff] = [i, off];
    }
    if (far < 0) continue;
    keep.add(far);
    spans.push([a, far], [far, b]);
  }
  return points.filter((_, i) => keep.has(i));
}

/**
 * The ridden line of file seconds `from` … `to` of `audio` within ±`range` dB, simplified; null
 * when it holds too little singing.
 */
export function rideLine(audio: DecodedAudio, from: FileSec, to: FileSec, range: number): RidePoint[] | null {
  const corrections = rideCorrections(windowLevels(audio, from, to), range);
  if (!corrections) return null;
  const smoothed = smooth(corrections);
  const windowSec = windowSamples(audio.sampleRate) / audio.sampleRate;
  const points: RidePoint[] = [];
  for (let i = 0; i < smoothed.length; i += POINT_EVERY) points.push({ t: from + i * windowSec, db: smoothed[i]! });
  return simplify(points);
}

/** The line's points as the clip's gain points, placed where the clip plays those seconds. */
export function gainPointsOf(clip: Clip, line: readonly RidePoint[]): LinePoint[] {
  return line.map(({ t, db }) => ({ r: Math.max(0, clipBeatAt(clip, t) - clip.startBeat), v: 10 ** (db / 20) }));
}

/** The gain line of `clip` ridden within ±`range` dB; null for a clip that cannot be ridden. */
async function riddenPoints(clip: Clip, range: number): Promise<LinePoint[] | null> {
  const src = editor.sources.get(clip.sourceId);
  if (!src) return null;
  let audio: DecodedAudio;
  try {
    audio = await ensureDecoded(src);
  } catch {
    return null;
  }
  const line = rideLine(audio, clip.offset, Math.min(audio.duration, clip.offset + clip.length), range);
  return line && gainPointsOf(clip, line);
}

/**
 * Rides the selected clips' levels within ±`range` dB, replacing their gain points; 0 removes
 * them. Clips that cannot be decoded or hold too little singing are left as they are; the undo
 * step is taken all the same.
 */
export async function vocalRide(range: number): Promise<void> {
  const clips = selectedClips();
  if (clips.length === 0) {
    toast('Select the vocal clip(s) to ride');
    return;
  }
  if (range === 0) {
    edit({ clips: true }, () => {
      for (const clip of clips) delete clip.gainPts;
    });
    toast('Rider removed — the gain line is flat again');
    return;
  }
  // Measured before the step is taken, so an edit made while decoding keeps a step of its own.
  const ridden = await Promise.all(clips.map(async (clip) => [clip.id, await riddenPoints(clip, range)] as const));
  let count = 0;
  edit({ clips: true }, () => {
    for (const [id, points] of ridden) {
      // An undo while decoding replaced the records: the project's own is written, if still there.
      const clip = state.clips.find((c) => c.id === id);
      if (!clip || !points) continue;
      clip.gainPts = points;
      count += points.length;
    }
  });
  toast(`Vocal rider: ${count} gain points written (up to ±${range} dB). Edit them like any gain points.`);
}

const RIDES: readonly (readonly [label: string, range: number])[] = [
  ['Gentle (±3 dB)', 3],
  ['Medium (±6 dB)', 6],
  ['Strong (±9 dB)', 9],
  ['Remove (flat gain line)', 0],
];

/** The Vocal menu's "Rider (steady level)" ▸. */
export function addRiderCommands(): void {
  addCommand({
    id: 'vocal.rider',
    label: 'Rider (steady level)',
    place: [{ group: 'vocal.clean' }],
    sub: () => RIDES.map(([label, range]) => ({ label, run: () => void vocalRide(range) })),
  });
}
