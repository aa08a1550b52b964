// The stems of one song share one timing: each stems folder keeps it in "kalvoren.json", and
// every stem of the folder takes it. A timing set by hand on one stem passes to its siblings at
// once. The file is read at most once per folder while the program runs; what was read or
// written is remembered, so a read-only folder still shares its timing in memory.

import { saveCache } from './analysisCache';
import { ensureDecoded } from './decoding';
import { sourceHooks } from './sourceHooks';
import './sourceRecord';
import { isUsed } from './sources';
import { requestStretch } from './stretchQueue';
import { desktop, join } from '../../desktop';
import { editor } from '../model/editor';
import type { Source } from '../model/source';
import {
  isStemFolder,
  parseSharedTiming,
  pickTiming,
  sameTiming,
  sharedTimingText,
  stemDir,
  stemRank,
  takeTiming,
  type SharedTiming,
} from '../model/stemTiming';

export const TIMING_FILE = 'kalvoren.json';

/** Each folder's shared timing as read or last written; null when it has none. */
const remembered = new Map<string, Promise<SharedTiming | null>>();

async function readTimingFile(dir: string): Promise<SharedTiming | null> {
  if (!desktop) return null;
  try {
    return parseSharedTiming(await desktop.readText(join(dir, TIMING_FILE)));
  } catch {
    // Missing or unreadable: the folder has no shared timing yet.
    return null;
  }
}

/** The shared timing of a stems folder, or null. */
export function readStemTiming(dir: string): Promise<SharedTiming | null> {
  if (!isStemFolder(dir)) return Promise.resolve(null);
  let timing = remembered.get(dir);
  if (!timing) {
    timing = readTimingFile(dir);
    remembered.set(dir, timing);
  }
  return timing;
}

/**
 * Makes the source's timing the folder's shared timing: at once in memory, then in the folder's
 * file. Never fails: a folder that cannot be written shares the timing in memory only.
 */
export async function writeStemTiming(dir: string, src: Source): Promise<void> {
  if (!isStemFolder(dir) || !src.bpm) return;
  const timing = pickTiming(src);
  remembered.set(dir, Promise.resolve(timing));
  try {
    await desktop?.saveFile(join(dir, TIMING_FILE), new Blob([sharedTimingText(src.name, timing)]));
  } catch (error) {
    console.warn(`The shared timing of ${dir} is kept in memory only:`, error);
  }
}

/** A stem that took another timing: where its clips were placed by the old one. */
export interface TimingChange {
  readonly src: Source;
  readonly oldBpm: number | null;
  readonly oldFirstBeat: number;
}

/** The sibling takes the timing; its cache, stretched copies and library row follow. */
function follow(sibling: Source, timing: SharedTiming): void {
  takeTiming(sibling, timing);
  saveCache(sibling);
  if (sibling.buffer) requestStretch(sibling);
  sourceHooks.updateLibRow?.(sibling);
}

/** The member to measure a song from: the lowest stem rank, the first of equals. */
function leadOf(members: readonly Source[]): Source {
  return members.reduce((lead, src) => (stemRank(src) < stemRank(lead) ? src : lead));
}

/** The lead's timing, measuring it first when it was never analysed; null when it has no tempo. */
async function measuredTiming(lead: Source): Promise<SharedTiming | null> {
  if (lead.detectedBpm == null && lead.file) {
    const wasDecoded = lead.buffer !== null;
    try {
      await ensureDecoded(lead);
    } catch {
      // A stem that cannot be decoded leaves its group as it was.
    }
    if (!wasDecoded && !isUsed(lead) && !sourceHooks.isPreviewed?.(lead)) lead.buffer = null;
  }
  return lead.bpm ? pickTiming(lead) : null;
}

/**
 * Makes all stems of each song in the list share one timing: the folder's shared timing, else
 * that of its best stem to measure from, which then becomes the folder's. Takes no undo step.
 * Returns the stems whose timing changed, with their old tempo and first beat.
 */
export async function syncStemGroups(list: readonly Source[]): Promise<TimingChange[]> {
  const groups = new Map<string, Source[]>();
  for (const src of new Set(list)) {
    const dir = src && !src.missing ? stemDir(src) : null;
    if (dir === null) continue;
    const members = groups.get(dir) ?? [];
    members.push(src);
    groups.set(dir, members);
  }
  const changes: TimingChange[] = [];
  for (const [dir, members] of groups) {
    let timing = await readStemTiming(dir);
    if (!timing) {
      const lead = leadOf(members);
      timing = await measuredTiming(lead);
      if (!timing) continue;
      await writeStemTiming(dir, lead);
    }
    for (const src of members) {
      if (sameTiming(src, timing)) continue;
      changes.push({ src, oldBpm: src.bpm, oldFirstBeat: src.firstBeat ?? 0 });
      src.analyzed = true;
      follow(src, timing);
    }
  }
  return changes;
}

/**
 * Passes a timing set by hand on to the file's sibling stems, and stores it as their folder's
 * shared timing. Nothing for a file in no stems folder.
 */
export function shareStemTiming(src: Source): void {
  const dir = stemDir(src);
  if (dir === null) return;
  const timing = pickTiming(src);
  for (const sibling of editor.sources.values()) {
    if (sibling === src || sibling.missing || stemDir(sibling) !== dir || sameTiming(sibling, timing)) continue;
    follow(sibling, timing);
  }
  void writeStemTiming(dir, src);
}
