// The source table's entries: one record per audio file, made once and found again by its id
// (the library folder's name and the path inside it, or the bare file name).

import { readCache } from './analysisCache';
import { sameFile, type AudioFile } from './audioFiles';
import { ensureDecoded } from './decoding';
import { sourceHooks } from './sourceHooks';
import { newSourceRecord, TEMPO_FIELDS } from './sourceRecord';
import { editor } from '../model/editor';
import { state } from '../model/project';
import type { Source } from '../model/source';

type Slot = { readonly known: Source } | { readonly id: string; readonly placeholder: Source | null };

/**
 * Where a file goes in the source table. Its id is taken when free or held by a placeholder for
 * a missing file; when it is held by a different file (two songs called "Intro.mp3" picked from
 * two folders), the file is numbered after the id, "Intro.mp3 (2)", rather than silently playing
 * the other one. A numbered id never ends in an audio extension, so it meets no file's own id.
 * Of several placeholders of one name, the file takes the one of its own size, so that two
 * missing songs of one name never swap their clips.
 */
function slotFor(baseId: string, file: AudioFile): Slot {
  let placeholder: Source | null = null;
  for (let n = 1; ; n++) {
    const id = n === 1 ? baseId : `${baseId} (${n})`;
    const known = editor.sources.get(id);
    if (!known) return placeholder ? { id: placeholder.id, placeholder } : { id, placeholder: null };
    if (known.missing) {
      if (!placeholder || (placeholder.size !== file.size && known.size === file.size)) placeholder = known;
    } else if (known.file && sameFile(known.file, file)) return { known };
  }
}

function takeOver<K extends (typeof TEMPO_FIELDS)[number]>(to: Source, from: Source, field: K): void {
  const value = from[field];
  if (value != null) to[field] = value;
}

/** The source of a file: the known one when the file was seen before, else a new record. */
export function makeSource(file: AudioFile, path: string, folder: string | null = null): Source {
  const slot = slotFor(folder ? `${folder}/${path}` : path, file);
  if ('known' in slot) return slot.known;

  const src = newSourceRecord(slot.id, file, path, folder);
  const cached = readCache(src);
  if (cached) {
    Object.assign(src, cached);
    src.analyzed = true;
  }
  editor.sources.set(src.id, src);

  const { placeholder } = slot;
  if (placeholder) {
    // The project's settings win over the cache.
    for (const field of TEMPO_FIELDS) takeOver(src, placeholder, field);
    setTimeout(() => {
      ensureDecoded(src).then(
        () => {
          sourceHooks.requestStretch?.(src);
          sourceHooks.redraw?.();
        },
        // The song stays marked as not decodable; its clips stay silent.
        () => undefined,
      );
    }, 0);
  }
  return src;
}

/** Some clip of the project plays the source. */
export function isUsed(src: Source): boolean {
  return state.clips.some((clip) => clip.sourceId === src.id);
}
