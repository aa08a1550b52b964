// Loop files announce their own tempo: ACID chunks in WAV files, Apple Loop chunks in AIFF files,
// or a tempo written in the file name ("Drums 128 BPM.wav").

import { chunksOf, formOf } from './chunks';
import type { Source } from '../model/source';

export interface LoopInfo {
  /** Shown to the user. */
  readonly kind: 'ACID one-shot' | 'ACID loop' | 'Apple Loop' | 'loop (tempo from its name)';
  readonly bpm?: number | null;
  /** Beats in the whole file. */
  readonly beats?: number | null;
  /** A single hit, played at its own speed. */
  readonly oneShot?: true;
  /** The tempo came from the file name. */
  readonly nameOnly?: true;
}

// A 2- or 3-digit tempo before "bpm", not part of a longer number: "Drums 128 BPM", "loop_92.5bpm".
const NAME_TEMPO = /(?:^|[^\d.])(\d{2,3}(?:\.\d+)?)\s*-?_?\s*bpm\b/i;
const NAME_TEMPO_MIN = 60;
const NAME_TEMPO_MAX = 200;
// The range of a file's own tempo.
const FILE_TEMPO_MIN = 20;
const FILE_TEMPO_MAX = 400;
// A tempo in a name is trusted only for short files; longer ones are songs and are measured.
const NAME_TEMPO_LONGEST_SEC = 60;

const inFileRange = (bpm: number) => bpm >= FILE_TEMPO_MIN && bpm <= FILE_TEMPO_MAX;

function acidInfo(view: DataView, start: number): LoopInfo | null {
  const flags = view.getUint32(start, true);
  const beats = view.getUint32(start + 12, true);
  const tempo = view.getFloat32(start + 20, true);
  if (flags & 1) return { kind: 'ACID one-shot', oneShot: true };
  if (beats > 0 || inFileRange(tempo)) {
    return { kind: 'ACID loop', beats: beats || null, bpm: inFileRange(tempo) ? tempo : null };
  }
  return null;
}

function chunkInfo(view: DataView): LoopInfo | null {
  const form = formOf(view);
  if (form === 'WAVE' && view.byteLength > 12) {
    for (const chunk of chunksOf(view, true)) {
      if (chunk.id !== 'acid' || chunk.size < 24) continue;
      const info = acidInfo(view, chunk.start);
      if (info) return info;
    }
  } else if (form === 'AIFF' || form === 'AIFC') {
    for (const chunk of chunksOf(view, false)) {
      if (chunk.id !== 'basc' || chunk.size < 10) continue;
      const beats = view.getUint32(chunk.start + 4, false);
      if (beats > 0) return { kind: 'Apple Loop', beats };
    }
  }
  return null;
}

function nameInfo(name: string): LoopInfo | null {
  const match = NAME_TEMPO.exec(name);
  if (!match) return null;
  const bpm = Number(match[1]);
  if (bpm < NAME_TEMPO_MIN || bpm > NAME_TEMPO_MAX) return null;
  return { kind: 'loop (tempo from its name)', bpm, nameOnly: true };
}

/** The loop information of a file, from its bytes and then its name; null for no loop. */
export function readLoopInfo(bytes: ArrayBuffer, name: string): LoopInfo | null {
  let info: LoopInfo | null = null;
  try {
    info = chunkInfo(new DataView(bytes));
  } catch (error) {
    // A chunk that claims more bytes than the file has: the search ends, the name may still tell.
    if (!(error instanceof RangeError)) throw error;
  }
  return info ?? nameInfo(name);
}

/** Takes the loop's own timing onto the source; false when there is none to take. */
export function applyLoopInfo(src: Source, info: LoopInfo | null, duration: number): boolean {
  if (!info) return false;
  if (info.oneShot) {
    src.loopKind = info.kind;
    src.beatmatch = false;
    // Played at its own speed, never measured.
    src.detectedBpm = 0;
    return true;
  }
  if (info.nameOnly && duration > NAME_TEMPO_LONGEST_SEC) return false;
  let tempo = info.bpm ?? null;
  // The tempo that makes the file a whole number of beats wins over a stored one.
  if (info.beats && duration > 0) tempo = (info.beats * 60) / duration;
  if (tempo === null || !inFileRange(tempo)) return false;
  tempo = Math.round(tempo * 1000) / 1000;
  src.loopKind = info.kind;
  src.detectedBpm = tempo;
  src.detectedFirstBeat = 0;
  // Loops start on their first beat.
  src.firstBeat = 0;
  src.bpm ??= tempo;
  return true;
}
