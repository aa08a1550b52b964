// The note editor's model: the notes tool's analysis of a vocal, the part of it a clip shows,
// where each note sits on the surface, and the moves the user makes. Pure functions over plain
// data, so the dialog only wires pointer events and drawing to them.

import { KEY_NAMES } from '../audio/musicalKey';

export const NOTE_NAMES = KEY_NAMES;

/** The name of the nearest whole note: 60 is C4. */
export function noteName(m: number): string {
  const whole = Math.round(m);
  return `${NOTE_NAMES[((whole % 12) + 12) % 12]}${Math.floor(whole / 12) - 1}`;
}

/** The note's name with its distance from it in cents when it lies off the semitone ("C4 +30¢"). */
export function noteLabel(m: number): string {
  const cents = Math.round((m - Math.round(m)) * 100);
  if (cents === 0) return noteName(m);
  return `${noteName(m)} ${cents > 0 ? '+' : '−'}${Math.abs(cents)}¢`;
}

/** One sung note: frames `s` up to (not including) `e`, at a fractional MIDI note number. */
export interface Note {
  readonly s: number;
  readonly e: number;
  readonly note: number;
}

export interface NoteAnalysis {
  readonly frameMs: number;
  /** The sung pitch of every frame of the whole file; 0 where nothing is sung. */
  readonly pitch: readonly number[];
  readonly notes: readonly Note[];
}

export const UNREADABLE_ANALYSIS = "the tool's answer is unreadable";

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;
const isFrame = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0;

/**
 * The notes tool's report, checked before any of it is used: a frame length of 0 or a
 * fractional frame would turn every position drawn from it into NaN.
 */
export function readAnalysis(done: unknown): NoteAnalysis {
  if (!isRecord(done)) throw new Error(UNREADABLE_ANALYSIS);
  const { frame_ms: frameMs, pitch, notes } = done;
  const isNote = (n: unknown) => isRecord(n) && isFrame(n.s) && isFrame(n.e) && n.s < n.e && Number.isFinite(n.note);
  const readable =
    typeof frameMs === 'number' &&
    Number.isFinite(frameMs) &&
    frameMs > 0 &&
    Array.isArray(pitch) &&
    pitch.every((p) => Number.isFinite(p)) &&
    Array.isArray(notes) &&
    notes.every(isNote);
  if (!readable) throw new Error(UNREADABLE_ANALYSIS);
  return {
    frameMs,
    pitch: pitch as number[],
    notes: (notes as Note[]).map(({ s, e, note }) => ({ s, e, note })),
  };
}

/** What the editor shows: the clip's frames, the visible part of them, and the moves so far. */
export interface NoteView {
  readonly notes: readonly Note[];
  readonly pitch: readonly number[];
  /** Seconds per frame. */
  readonly frame: number;
  /** The clip's window of frames. */
  readonly f0: number;
  readonly f1: number;
  /** The visible frames. */
  v0: number;
  v1: number;
  /** The visible note range. */
  readonly lo: number;
  readonly hi: number;
  /** Note index → shift in semitones; only moved notes. */
  readonly shift: Map<number, number>;
  /** Frame → index of the note covering it (the last in list order), or -1. */
  readonly cover: Int32Array;
}

/** The clip's part of the analysis; null when no note overlaps the clip's window. */
export function noteViewFor(
  analysis: NoteAnalysis,
  clip: { readonly offset: number; readonly length: number },
): NoteView | null {
  const frame = analysis.frameMs / 1000;
  const f0 = Math.max(0, Math.floor(clip.offset / frame));
  const f1 = Math.min(analysis.pitch.length, Math.ceil((clip.offset + clip.length) / frame));
  const notes = analysis.notes.filter((n) => n.e > f0 && n.s < f1);
  if (notes.length === 0 || f1 <= f0) return null;
  const lowest = Math.min(...notes.map((n) => n.note));
  const highest = Math.max(...notes.map((n) => n.note));
  const lo = Math.floor(lowest) - 4;
  const hi = Math.max(Math.ceil(highest) + 4, lo + 14);
  const cover = new Int32Array(analysis.pitch.length).fill(-1);
  notes.forEach((n, i) => cover.fill(i, n.s, Math.min(n.e, cover.length)));
  return { notes, pitch: analysis.pitch, frame, f0, f1, v0: f0, v1: f1, lo, hi, shift: new Map(), cover };
}

// Surface geometry, in on-screen pixels.

export interface Size {
  readonly width: number;
  readonly height: number;
}

/** The left margin that holds the note names. */
export const MARGIN = 46;

export const xOf = (v: NoteView, size: Size, f: number) =>
  MARGIN + ((f - v.v0) / (v.v1 - v.v0)) * (size.width - MARGIN);

export const yOf = (v: NoteView, size: Size, m: number) => size.height - ((m - v.lo) / (v.hi - v.lo)) * size.height;

/** One semitone's height. */
export const semiOf = (v: NoteView, size: Size) => size.height / (v.hi - v.lo);

/** The frame (fractional) under x. */
export const frameAt = (v: NoteView, size: Size, x: number) =>
  v.v0 + ((x - MARGIN) / (size.width - MARGIN)) * (v.v1 - v.v0);

export const shiftOf = (v: NoteView, i: number) => v.shift.get(i) ?? 0;

export interface Bar {
  readonly x: number;
  readonly w: number;
  /** The centre's y. */
  readonly cy: number;
  readonly h: number;
}

export function barOf(v: NoteView, size: Size, i: number): Bar {
  const n = v.notes[i]!;
  const x = Math.max(MARGIN, xOf(v, size, n.s));
  const w = Math.max(3, xOf(v, size, n.e) - x);
  return { x, w, cy: yOf(v, size, n.note + shiftOf(v, i)), h: Math.max(6, 0.7 * semiOf(v, size)) };
}

/** The note under the pointer: the last whose bar spans x and whose centre is near y; -1 for none. */
export function noteAt(v: NoteView, size: Size, x: number, y: number): number {
  for (let i = v.notes.length - 1; i >= 0; i--) {
    const bar = barOf(v, size, i);
    if (x >= bar.x && x <= bar.x + bar.w && Math.abs(y - bar.cy) <= bar.h / 2 + 2) return i;
  }
  return -1;
}

/** The pitch line as it will sound: runs of points, broken where nothing is sung. */
export function pitchLine(v: NoteView, size: Size): number[][] {
  const runs: number[][] = [];
  const step = Math.max(1, Math.floor((v.v1 - v.v0) / (size.width - MARGIN)));
  let run: number[] | null = null;
  const last = Math.min(Math.ceil(v.v1), v.pitch.length - 1);
  for (let f = Math.max(0, Math.floor(v.v0)); f <= last; f += step) {
    const p = v.pitch[f]!;
    if (p === 0) {
      run = null;
      continue;
    }
    const at = v.cover[f]!;
    if (!run) runs.push((run = []));
    run.push(xOf(v, size, f), yOf(v, size, p + (at >= 0 ? shiftOf(v, at) : 0)));
  }
  return runs;
}

// Moves.

/** Sets a note's shift; a shift too small to hear removes it from the moves. */
export function setShift(v: NoteView, i: number, shift: number): void {
  if (Math.abs(shift) < 1e-3) v.shift.delete(i);
  else v.shift.set(i, shift);
}

/**
 * The shift after dragging a note up by `dy` semitones from where it was at the press: onto the
 * nearest whole note, or with `fine` (Alt) in steps of 5 cents.
 */
export function dragShift(note: number, atPress: number, dy: number, fine: boolean): number {
  const target = note + atPress + dy;
  return fine ? Math.round((target - note) * 20) / 20 : Math.round(target) - note;
}

/** Double-click: onto its nearest whole note, or back to as sung when it is there already. */
export function exactShift(note: number, current: number): number {
  const shift = Math.round(note + current) - note;
  return Math.abs(shift - current) < 1e-9 ? 0 : shift;
}

/** Every note further than 1e-3 from a whole note goes onto its nearest one. */
export function snapAll(v: NoteView): void {
  v.notes.forEach((n, i) => {
    if (Math.abs(n.note - Math.round(n.note)) > 1e-3) setShift(v, i, Math.round(n.note) - n.note);
  });
}

/** Keeps the visible span's length and puts it back inside the clip's window. */
function placeSpan(v: NoteView, start: number, span: number): void {
  const v0 = Math.min(Math.max(start, v.f0), v.f1 - span);
  v.v0 = v0;
  v.v1 = v0 + span;
}

/** Scrolls sideways by `frames`. */
export function scrollBy(v: NoteView, frames: number): void {
  placeSpan(v, v.v0 + frames, v.v1 - v.v0);
}

const MIN_SPAN = 50;

/** A wheel turn about the frame under x: up (negative delta) shows 0.8 as many frames, down 1.25. */
export function zoomAt(v: NoteView, size: Size, x: number, deltaY: number): void {
  const whole = v.f1 - v.f0;
  const span = Math.round((v.v1 - v.v0) * (deltaY < 0 ? 0.8 : 1.25));
  const next = Math.min(whole, Math.max(Math.min(MIN_SPAN, whole), span));
  const under = frameAt(v, size, x);
  const share = (x - MARGIN) / (size.width - MARGIN);
  placeSpan(v, under - share * next, next);
}

/** The moves as the notes tool takes them: "{s}:{e}:{shift}" per moved note, in note order. */
export function editsText(v: NoteView): string {
  return [...v.shift.entries()]
    .sort(([a], [b]) => a - b)
    .map(([i, shift]) => `${v.notes[i]!.s}:${v.notes[i]!.e}:${shift.toFixed(3)}`)
    .join(',');
}
