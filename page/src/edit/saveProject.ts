// Saving: the project file, and with it, when the user wants them together, copies of the songs
// in the project's own folder, so the project still opens when the originals move.

import { basename, desktop, dirname, join } from '../../desktop';
import { writeUnwrittenMedia } from '../audio/mediaSources';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import { setStatus, toast } from '../model/messages';
import { state } from '../model/project';
import { diskPathOf, projectData, usedSources } from '../model/projectData';
import { encodeProject, PROJECT_EXT, projectNameOf } from '../model/projectFile';
import { addRecent } from '../model/recentProjects';
import { session, setDirty } from '../model/session';
import { freeName } from '../model/freeName';
import type { Source } from '../model/source';
import { projectDialogs, type MediaAnswer, type MediaQuestion } from './projectDialogs';

/** How the save and open pickers name project files. */
export const PROJECT_FILTER = 'Wavelorn project';
export const PROJECT_EXTENSIONS = ['kalvoren'] as const;
export const NEEDS_DESKTOP = 'Projects are saved and opened in the Wavelorn desktop program';

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * The used songs that have a file on disk and no copy in `dir` yet: a file of the same name and
 * size there counts as the copy. Songs already in `dir` are in it.
 */
export async function songsNotInFolder(dir: string): Promise<Source[]> {
  const host = desktop;
  if (!host) return [];
  const info = (path: string) => host.fileInfo(path).catch(() => null);
  const fresh: Source[] = [];
  for (const src of usedSources()) {
    const at = diskPathOf(src);
    if (at === null || src.missing || dirname(at).toLowerCase() === dir.toLowerCase()) continue;
    const [song, copy] = await Promise.all([info(at), info(join(dir, src.name))]);
    if (!song || !copy || song.size !== copy.size) fresh.push(src);
  }
  return fresh;
}

export interface MediaCopies {
  /** Source id → the file name of its copy in the folder. */
  readonly copies: Map<string, string>;
  /** Songs that could not be copied: missing, not on disk, or the copy failed. */
  readonly failed: number;
}

/** Copies every used song not in `skip` into `dir`; the host reuses a copy that is already there. */
export async function copyMediaTo(dir: string, skip: ReadonlySet<string>): Promise<MediaCopies> {
  const copies = new Map<string, string>();
  let failed = 0;
  const songs = usedSources().filter((src) => !skip.has(src.id));
  try {
    for (const [i, src] of songs.entries()) {
      const at = diskPathOf(src);
      if (!desktop || at === null || src.missing) {
        failed++;
        continue;
      }
      setStatus('media', `Copying songs to the project folder ${i + 1}/${songs.length}…`);
      try {
        copies.set(src.id, await desktop.copyInto(at, dir));
      } catch {
        failed++;
      }
    }
  } finally {
    setStatus('media', '');
  }
  return { copies, failed };
}

/** The folder a project chosen at `chosen` keeps its songs in: its own folder when that is named after it. */
export function projectFolderFor(chosen: string): string {
  const name = basename(chosen).replace(/\.kalvoren$/i, '');
  const dir = dirname(chosen);
  return basename(dir).toLowerCase() === name.toLowerCase() ? dir : join(dir, name);
}

export function copyQuestion(count: number, folder: string): MediaQuestion {
  return {
    title: 'Save the songs with the project?',
    text:
      `Make a folder for this project and put the project and copies of its ${count} song ` +
      `file${plural(count, '', 's')} (including ones on muted tracks) in it: ${folder}. ` +
      'Then everything stays together, and it still opens if the originals are moved.',
    yes: 'Make a project folder with the songs',
    no: 'No, just the project',
  };
}

const SHOWN_NAMES = 6;

export function newSongsQuestion(names: readonly string[], folder: string): MediaQuestion {
  const n = names.length;
  const it = plural(n, 'it', 'them');
  const shown = names
    .slice(0, SHOWN_NAMES)
    .map((name) => `“${stripExt(name)}”`)
    .join(', ');
  const more = n > SHOWN_NAMES ? ` and ${n - SHOWN_NAMES} more` : '';
  return {
    title: `Add the ${plural(n, 'new song', `${n} new songs`)} to the project folder?`,
    text: `${plural(n, "This song isn't", "These songs aren't")} in the project folder yet: ${shown}${more}. Copy ${it} into ${folder}?`,
    yes: `Add ${it} to the folder`,
    no: 'No, just save',
  };
}

/**
 * `path` when nothing is there; else the user says whether to replace the project file there or
 * keep both (the new one gets a number), or cancels (null). The picker asked about another path.
 */
async function freeOrReplaced(path: string): Promise<string | null> {
  const host = desktop!;
  const exists = async (at: string) => (await host.fileInfo(at).catch(() => null)) !== null;
  if (!(await exists(path))) return path;
  const answer = await projectDialogs().askReplace([basename(path)]);
  if (answer === 'cancel') return null;
  if (answer === 'replace') return path;
  const dir = dirname(path);
  return join(dir, await freeName(basename(path), (name) => exists(join(dir, name))));
}

/** Whether a project saved to a newly chosen file keeps its songs in a folder of its own. */
function askCopyMedia(count: number, folder: string): Promise<MediaAnswer> {
  return projectDialogs().askMedia(copyQuestion(count, folder));
}

/**
 * The copy question for a newly chosen file: the file it is saved as (in a new project folder
 * when the user wants the songs with it), or null when the user cancelled.
 */
async function placeChosenFile(chosen: string, count: number): Promise<string | null> {
  const folder = projectFolderFor(chosen);
  const answer = await askCopyMedia(count, folder);
  if (answer === 'cancel') return null;
  session.projectCopyMedia = answer === 'copy';
  session.mediaDeclined.clear();
  if (answer !== 'copy' || folder === dirname(chosen)) return chosen;
  return freeOrReplaced(join(folder, basename(chosen)));
}

/** The new songs question of a plain save; false when the user cancelled. */
async function askAboutNewSongs(dir: string): Promise<boolean> {
  const fresh = (await songsNotInFolder(dir)).filter((src) => !session.mediaDeclined.has(src.id));
  if (fresh.length === 0) return true;
  const answer = await projectDialogs().askMedia(
    newSongsQuestion(
      fresh.map((src) => src.name),
      dir,
    ),
  );
  if (answer === 'cancel') return false;
  if (answer === 'no') for (const src of fresh) session.mediaDeclined.add(src.id);
  return true;
}

/**
 * Saves the project: to its file, or to one the user picks when it has none or `saveAs` is set.
 * True when saved; false when the user cancelled or the save failed (the project stays unsaved).
 */
export async function saveProject(saveAs = false): Promise<boolean> {
  const host = desktop;
  if (!host) {
    toast(NEEDS_DESKTOP);
    return false;
  }
  let target = session.projectHandle?.path ?? null;
  const choosing = target === null || saveAs;
  if (choosing) {
    try {
      target = await host.pickSavePath(`${editor.projectName}${PROJECT_EXT}`, PROJECT_FILTER, PROJECT_EXTENSIONS);
    } catch (error) {
      toast(reason(error));
      return false;
    }
    if (target === null) return false;
  }
  const count = new Set(state.clips.map((clip) => clip.sourceId)).size;
  if (choosing && count > 0) {
    target = await placeChosenFile(target!, count);
    if (target === null) return false;
  } else if (session.projectCopyMedia && count > 0 && !(await askAboutNewSongs(dirname(target!)))) {
    return false;
  }
  const path = target!;
  const dir = dirname(path);
  const { copies, failed } =
    session.projectCopyMedia && count > 0
      ? await copyMediaTo(dir, session.mediaDeclined)
      : { copies: new Map(), failed: 0 };

  // Audio the editor made that is only in memory gets written first, so the project can name it.
  const unwritten = await writeUnwrittenMedia(dir);
  try {
    await host.saveFile(path, await encodeProject(projectData(copies)));
  } catch (error) {
    toast(`Could not save: ${reason(error)}`);
    return false;
  }
  session.projectHandle = { desktop: true, path, name: basename(path) };
  editor.projectName = projectNameOf(basename(path));
  addRecent(path);
  setDirty(unwritten.length > 0);
  const n = copies.size;
  toast(`Saved "${editor.projectName}"${n > 0 ? ` with ${n} song${plural(n, '', 's')} in its folder (${dir})` : ''}`);
  // Said last, so it is the message that stays.
  if (failed > 0) toast(`${failed} song${plural(failed, '', 's')} couldn't be copied (missing or not on disk)`);
  if (unwritten.length > 0) {
    toast(
      `${unwritten.map((name) => `“${name}”`).join(', ')} could not be written, not even beside the project: ` +
        'it is only in memory, so the project stays unsaved',
    );
  }
  return true;
}
