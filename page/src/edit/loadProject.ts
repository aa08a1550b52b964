// Making a project document the current project: its songs are found (or stood in for), its
// timing settings win, and it replaces the project whole — checked through before anything is
// replaced, so a damaged file never leaves half a project behind.

import { dirname } from '../../desktop';
import { ensureDecoded } from '../audio/decoding';
import { rememberedFolder } from '../audio/libraryFolders';
import { syncStemGroups, type TimingChange } from '../audio/sharedTiming';
import { sourceHooks } from '../audio/sourceHooks';
import { TEMPO_FIELDS } from '../audio/sourceRecord';
import { requestAllStretches } from '../audio/stretchQueue';
import { editor } from '../model/editor';
import { raiseUidPast } from '../model/ids';
import { afterEdit, EVERYTHING } from '../model/lifecycle';
import { setStatus, toast } from '../model/messages';
import { replaceState, state } from '../model/project';
import type { SavedSource } from '../model/projectData';
import { checkProjectDocument, type CheckedDocument } from '../model/projectDocument';
import { NOT_A_PROJECT, ProjectFileError } from '../model/projectFile';
import { projectReplacing, session, setDirty, type ProjectHandle } from '../model/session';
import type { Source } from '../model/source';
import { stemDir, STEM_ORDER } from '../model/stemTiming';
import { clearUndo } from './editPath';
import {
  fetchStem,
  findInFolder,
  findLoadedSource,
  locateMissing,
  openSavedPath,
  placeholderSource,
  SongSearch,
} from './findSongs';

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** Each saved song in turn: among the known files, at its saved paths, in the stem store. */
async function findSavedSongs(search: SongSearch, projDir: string | null): Promise<void> {
  for (const entry of search.entries) {
    const src = findLoadedSource(entry, search) ?? (await openSavedPath(entry, projDir)) ?? (await fetchStem(entry));
    if (src && !search.isTaken(src)) search.found.set(entry.id, src);
  }
}

/** The remembered library folder of each missing song's folder name. */
async function searchRememberedFolders(search: SongSearch): Promise<void> {
  const folders = new Set(search.missing().flatMap((song) => (song.folder === null ? [] : [song.folder])));
  for (const name of folders) {
    const dir = rememberedFolder(`dir:${name}`);
    if (dir) await findInFolder(dir, search);
  }
}

/** The saved timing of each song wins over what its file had; songs not found get placeholders. */
function sourcesWithSavedTiming(search: SongSearch): Map<string, Source> {
  const taken = new Set([...search.found.values()].map((src) => src.id));
  const byId = new Map<string, Source>();
  for (const entry of search.entries) {
    let src = search.found.get(entry.id);
    if (!src) {
      src = placeholderSource(entry, taken);
      taken.add(src.id);
    }
    for (const field of TEMPO_FIELDS) {
      const value = entry[field as keyof SavedSource];
      if (value !== null && value !== undefined) Object.assign(src, { [field]: value });
    }
    byId.set(entry.id, src);
  }
  return byId;
}

/** The number part of an id: the digits after its letters. */
function idNumber(id: string | undefined): number {
  const digits = id && /^[a-z]+(\d+)$/.exec(id)?.[1];
  return digits ? Number(digits) : -Infinity;
}

function replaceProject(checked: CheckedDocument, sources: ReadonlyMap<string, Source>): void {
  const { project } = checked;
  replaceState({
    ...project,
    // The song found for a clip may have another id than the one saved.
    clips: project.clips.map((clip) => ({ ...clip, sourceId: sources.get(clip.sourceId)?.id ?? clip.sourceId })),
  });
  raiseUidPast(
    Math.max(
      ...[state.tracks, state.clips, state.tempos, state.markers].flatMap((list) =>
        list.map((record) => idNumber(record.id)),
      ),
      ...state.clips.map((clip) => idNumber(clip.group)),
    ),
  );
}

// A voice converted from a stem before such files were linked to their stems is named after it.
const STEM_NAME = new RegExp(`^(?:${STEM_ORDER.join('|')})\\b`, 'i');

/**
 * Stems saved before the stems of a song shared one timing are brought into line, and the clips
 * that began at a stem's old first beat move with it. Answers how many songs changed.
 */
async function lineUpStems(sources: readonly Source[]): Promise<number> {
  for (const src of sources) {
    if (stemDir(src) !== null || !STEM_NAME.test(src.name)) continue;
    const twin = sources.find(
      (other) => stemDir(other) !== null && other.bpm === src.bpm && (other.firstBeat ?? 0) === (src.firstBeat ?? 0),
    );
    if (twin) src.stemOf = stemDir(twin)!;
  }
  let changes: TimingChange[] = [];
  try {
    changes = await syncStemGroups(sources);
  } catch (error) {
    console.error('Lining up the stems of the project failed:', error);
  }
  for (const { src, oldBpm, oldFirstBeat } of changes) {
    const firstBeat = src.firstBeat ?? 0;
    for (const clip of state.clips) {
      if (clip.sourceId === src.id && Math.abs(clip.offset - oldFirstBeat) <= 1e-4) clip.offset = firstBeat;
    }
    if (oldBpm !== null && Math.abs(oldBpm - state.bpm) <= 0.01 && state.tempos.length === 0 && src.bpm) {
      state.bpm = src.bpm;
    }
  }
  return changes.length;
}

function applyView({ loop, ...view }: CheckedDocument['view']): void {
  Object.assign(editor, view);
  editor.loop = { ...editor.loop, ...loop };
}

/** Decodes the songs on the timeline one after another; one that fails stays silent. */
async function decodeUsedSongs(): Promise<void> {
  const used = [...new Set(state.clips.map((clip) => editor.sources.get(clip.sourceId)))].filter(
    (src): src is Source => !!src && !src.missing,
  );
  for (const [i, src] of used.entries()) {
    setStatus('proj', `Loading audio ${i + 1}/${used.length}…`);
    await ensureDecoded(src).catch(() => undefined);
  }
}

function clipsMissingAudio(): number {
  return state.clips.filter((clip) => {
    const src = editor.sources.get(clip.sourceId);
    return !src || src.missing;
  }).length;
}

function openedMessage(name: string, repairs: number): string {
  const missing = clipsMissingAudio();
  let message = `Opened "${name}"`;
  if (missing > 0) message += ` — ${missing} ${plural(missing, 'clip is', 'clips are')} missing audio`;
  if (repairs > 0) {
    message += `. ${repairs} damaged ${plural(repairs, 'value in the file was', 'values in the file were')} repaired — save to keep the repair`;
  }
  return message;
}

/**
 * Makes `document` the current project, named `name`, opened from `handle` (null when it has no
 * file). Fails with `ProjectFileError` before changing anything when it is not a project.
 */
export async function loadProject(document: unknown, name: string, handle: ProjectHandle | null): Promise<void> {
  const checked = checkProjectDocument(document);
  if (!checked) throw new ProjectFileError(NOT_A_PROJECT);
  projectReplacing.announce();
  setStatus('proj', 'Opening project…');
  let linedUp = 0;
  try {
    const search = new SongSearch(checked.sources);
    await findSavedSongs(search, handle ? dirname(handle.path) : null);
    await searchRememberedFolders(search);
    if (search.missing().length > 0) await locateMissing(search);
    const sources = sourcesWithSavedTiming(search);

    replaceProject(checked, sources);
    linedUp = await lineUpStems([...new Set(sources.values())]);
    applyView(checked.view);
    editor.selection.clear();
    editor.trackSel.clear();
    clearUndo();
    editor.focusTrackId = state.tracks[0]?.id ?? null;
    // The views show the new project while its songs decode.
    afterEdit(EVERYTHING);
    await decodeUsedSongs();
  } finally {
    setStatus('proj', '');
  }

  editor.projectName = name;
  session.projectHandle = handle;
  session.projectCopyMedia = checked.copyMedia;
  session.mediaDeclined.clear();
  sourceHooks.renderLibrary?.();
  requestAllStretches();
  afterEdit(EVERYTHING);
  setDirty(false);
  toast(openedMessage(name, checked.repairs));
  if (checked.repairs > 0) setDirty(true);
  if (linedUp > 0) {
    setDirty(true);
    toast(
      `Lined up ${linedUp} stem${plural(linedUp, '', 's')} that were out of time with each other — save to keep it`,
    );
  }
}
