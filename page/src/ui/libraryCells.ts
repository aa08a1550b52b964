// What a library row's key, tempo and length cells say about a song as analysis fills it in.

import { keyInfo } from '../audio/musicalKey';
import { fmtTime } from '../model/formats';
import type { Source } from '../model/source';

export interface Cell {
  readonly text: string;
  readonly title?: string;
  /** Still to come from analysis: drawn dimmed. */
  readonly pending?: boolean;
}

const PENDING: Cell = { text: '…', pending: true };
const EMPTY: Cell = { text: '' };

/** Analysis can still fill the song in: it has a file and did not fail. */
const canStillAnalyse = (src: Source) => !src.error && src.file !== null;

/** The tempo to one decimal, a trailing zero dropped: 128, 120.5. */
export function fmtBpm(bpm: number): string {
  return String(Math.round(bpm * 10) / 10);
}

export function bpmCell(src: Source): Cell {
  if (src.error) return { text: 'err', title: 'Could not decode this file' };
  if (typeof src.bpm === 'number' && src.bpm > 0) return { text: fmtBpm(src.bpm) };
  if (src.analyzed || !canStillAnalyse(src)) return { text: '?' };
  return PENDING;
}

export function keyCell(src: Source): Cell {
  const info = keyInfo(src.key);
  if (info) return { text: info.camelot, title: info.name };
  // Null: analysed and no key found. Absent: still to come, unless nothing will measure it.
  return src.key === undefined && canStillAnalyse(src) ? PENDING : EMPTY;
}

/** Minutes and two-digit seconds, 3:05; empty while not known. */
export function lengthCell(src: Source): Cell {
  return typeof src.duration === 'number' && Number.isFinite(src.duration)
    ? { text: fmtTime(src.duration, false) }
    : EMPTY;
}
