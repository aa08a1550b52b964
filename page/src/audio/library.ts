// The library: the songs of the open folder and the files added to it, in display order, and
// the background pass that decodes and measures them one at a time.

import { sourceHooks } from './sourceHooks';
import { ensureDecoded, ensureKey } from './decoding';
import type { FileEntry } from './audioFiles';
import { isUsed, makeSource } from './sources';
import { editor } from '../model/editor';
import type { Source } from '../model/source';
import { setStatus } from '../model/messages';

/** Desktop folders travel as these records; `name` is the last part of `path`. */
export interface FolderRecord {
  readonly desktop: true;
  readonly name: string;
  readonly path: string;
}

export interface Library {
  /** Source ids in display order. */
  libOrder: string[];
  /** "📂 {folder} — {n} audio files", "{n} audio files", or empty before anything was loaded. */
  label: string;
  /** The folder the library shows; once there is one, the label names it and added files leave it alone. */
  folder: FolderRecord | null;
}

export const library: Library = { libOrder: [], label: '', folder: null };

// Digit runs compare as numbers; letter case and accents are ignored.
const naturalOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Between two files of the background pass, so the interface keeps up.
const PAUSE_MS = 10;

let generation = 0;

const needsAnalysis = (src: Source) => (!src.analyzed || src.key === undefined) && !src.error && !!src.file;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Decodes and measures the library's songs that were not yet, one at a time. A newer pass stops
 * this one at its next step. Resolves when the pass ends or is overtaken.
 */
export async function analyzeLibrary(): Promise<void> {
  const pass = ++generation;
  const work = library.libOrder.flatMap((id) => {
    const src = editor.sources.get(id);
    return src && needsAnalysis(src) ? [src] : [];
  });
  for (const [i, src] of work.entries()) {
    if (pass !== generation) return;
    if (!needsAnalysis(src)) continue;
    setStatus('analyze', `Detecting tempo and key ${i + 1}/${work.length}…`);
    try {
      await ensureDecoded(src);
      await ensureKey(src);
      // Songs not in use give their samples back: a library of thousands must not hold them all.
      if (!isUsed(src) && !sourceHooks.isPreviewed?.(src)) src.buffer = null;
    } catch {
      // Only this song is marked (ensureDecoded did); the others go on.
      src.error = true;
    }
    sourceHooks.updateLibRow?.(src);
    await pause(PAUSE_MS);
  }
  if (pass === generation) setStatus('analyze', '');
}

function countLabel(count: number): string {
  return `${count} audio files`;
}

/**
 * Replaces the library with a folder's files, sorted by path. The stems among them share their
 * timing first; then the background analysis runs. Resolves when that pass ends.
 */
export function loadFileList(entries: readonly FileEntry[], folderName: string | null = null): Promise<void> {
  const sorted = [...entries].sort((a, b) => naturalOrder.compare(a.path, b.path));
  const sources = sorted.map((entry) => makeSource(entry.file, entry.path, folderName));
  library.libOrder = [...new Set(sources.map((src) => src.id))];
  const count = library.libOrder.length;
  library.label = folderName ? `📂 ${folderName} — ${countLabel(count)}` : countLabel(count);
  sourceHooks.renderLibrary?.();
  const shared = sourceHooks.syncStemGroups?.(sources) ?? Promise.resolve();
  return shared.then(
    () => analyzeLibrary(),
    (error: unknown) => {
      console.error('Sharing the stems timing of the library failed:', error);
      return analyzeLibrary();
    },
  );
}

/** Adds files to the library (after those it has) and returns their sources in entry order. */
export function addFilesToLibrary(entries: readonly FileEntry[]): Source[] {
  const sources = entries.map((entry) => makeSource(entry.file, entry.path));
  const known = new Set(library.libOrder);
  for (const src of sources) {
    if (known.has(src.id)) continue;
    known.add(src.id);
    library.libOrder.push(src.id);
  }
  if (!library.folder) library.label = countLabel(library.libOrder.length);
  sourceHooks.renderLibrary?.();
  void analyzeLibrary();
  return sources;
}
