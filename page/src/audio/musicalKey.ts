// Musical keys as DJs mix them: names, and numbers on the Camelot wheel, where neighbouring
// numbers and a major key with its relative minor blend.

/** Index = pitch class, 0 = C. */
export const KEY_NAMES = ['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'] as const;
/** Wheel numbers of the major keys by pitch class (letter B). */
export const CAMELOT_MAJOR = [8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1] as const;
/** Wheel numbers of the minor keys by pitch class (letter A). */
export const CAMELOT_MINOR = [5, 12, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10] as const;

const WHEEL_SIZE = 12;

/** A detected key, as stored on a source. */
export interface KeyRecord {
  /** Pitch class of the tonic, 0 = C … 11 = B. */
  readonly pc: number;
  readonly mode: 'major' | 'minor';
}

export interface KeyDisplay {
  readonly pc: number;
  readonly minor: boolean;
  /** Camelot wheel number, 1 … 12. */
  readonly num: number;
  /** "Am", "F#". */
  readonly name: string;
  /** "8A". */
  readonly camelot: string;
}

/** How a key shows, moved by a clip's pitch shift in semitones; null without a key. */
export function keyInfo(key: KeyRecord | null | undefined, semis = 0): KeyDisplay | null {
  if (!key) return null;
  const pc = (((key.pc + Math.round(semis)) % WHEEL_SIZE) + WHEEL_SIZE) % WHEEL_SIZE;
  const minor = key.mode === 'minor';
  const num = (minor ? CAMELOT_MINOR : CAMELOT_MAJOR)[pc]!;
  return { pc, minor, num, name: KEY_NAMES[pc]! + (minor ? 'm' : ''), camelot: `${num}${minor ? 'A' : 'B'}` };
}

/** Keys that mix well: one step round the wheel in the same mode, or relative major and minor. */
export function keysMatch(a: KeyDisplay | null | undefined, b: KeyDisplay | null | undefined): boolean {
  if (!a || !b) return false;
  if (a.minor !== b.minor) return a.num === b.num;
  const steps = Math.abs(a.num - b.num);
  return steps <= 1 || steps === WHEEL_SIZE - 1;
}
