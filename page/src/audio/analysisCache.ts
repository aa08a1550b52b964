// What analysis found about a file, kept in the settings store from one run to the next, keyed by
// the file's path, size and time: a changed file is analysed again.

import { isRecord } from '../bridge/answers';
import type { Source } from '../model/source';
import { isBeatMap } from '../model/sourceTiming';
import { readJsonSetting, writeSetting } from '../model/settingsStore';
import './sourceRecord';

/** The fields an entry holds; `key` and `loopKind` only once they are known. */
export type CachedAnalysis = Partial<
  Pick<
    Source,
    | 'bpm'
    | 'detectedBpm'
    | 'firstBeat'
    | 'detectedFirstBeat'
    | 'duration'
    | 'beatmatch'
    | 'beatMap'
    | 'key'
    | 'loopKind'
  >
>;

export function cacheKey(src: Source): string {
  return `kalvoren:${src.path}|${src.size}|${src.lastModified}`;
}

export function saveCache(src: Source): void {
  const entry: CachedAnalysis = {
    bpm: src.bpm,
    detectedBpm: src.detectedBpm ?? null,
    firstBeat: src.firstBeat ?? 0,
    detectedFirstBeat: src.detectedFirstBeat ?? null,
    duration: src.duration,
    beatmatch: src.beatmatch,
    beatMap: src.beatMap ?? null,
  };
  if (src.key !== undefined) entry.key = src.key;
  if (src.loopKind !== undefined) entry.loopKind = src.loopKind;
  writeSetting(cacheKey(src), JSON.stringify(entry));
}

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const isNumberOrNull = (v: unknown) => v === null || isNumber(v);

// Every field an entry may hold, with the values it may take. Only these are read back, so
// nothing else in the store can reach the source record.
const FIELD_CHECKS: Readonly<Record<keyof CachedAnalysis, (v: unknown) => boolean>> = {
  bpm: isNumberOrNull,
  detectedBpm: isNumberOrNull,
  firstBeat: isNumber,
  detectedFirstBeat: isNumberOrNull,
  duration: isNumberOrNull,
  beatmatch: (v) => typeof v === 'boolean',
  beatMap: (v) => v === null || isBeatMap(v),
  key: (v) =>
    v === null ||
    (isRecord(v) &&
      Number.isInteger(v.pc) &&
      (v.pc as number) >= 0 &&
      (v.pc as number) < 12 &&
      (v.mode === 'major' || v.mode === 'minor')),
  loopKind: (v) => v === null || typeof v === 'string',
};

/** The entry for the source's file, or null when there is none or it is damaged. */
export function readCache(src: Source): CachedAnalysis | null {
  const stored = readJsonSetting(cacheKey(src));
  if (!isRecord(stored)) return null;
  const entry: Record<string, unknown> = {};
  for (const [field, valid] of Object.entries(FIELD_CHECKS)) {
    if (!Object.hasOwn(stored, field)) continue;
    const value = stored[field];
    if (!valid(value)) return null;
    entry[field] = value;
  }
  const { beatMap, key } = entry as CachedAnalysis;
  if (beatMap) entry.beatMap = beatMap.map(({ t, beat }) => ({ t, beat }));
  if (key) entry.key = { pc: key.pc, mode: key.mode };
  return entry as CachedAnalysis;
}
