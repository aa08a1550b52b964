// A project's comings and goings: the question before work could be lost, opening a project file,
// and starting a new project. One such flow runs at a time.

import { basename, desktop } from '../../desktop';
import { clearAutosave } from '../model/autosave';
import { editor } from '../model/editor';
import { afterEdit, EVERYTHING } from '../model/lifecycle';
import { toast } from '../model/messages';
import { newProjectState, replaceState } from '../model/project';
import {
  decodeProject,
  MAX_PROJECT_TEXT_BYTES,
  NOT_A_PROJECT,
  PROJECT_TOO_LARGE,
  ProjectFileError,
  projectNameOf,
} from '../model/projectFile';
import { addRecent } from '../model/recentProjects';
import { projectReplacing, session, setDirty } from '../model/session';
import { clearUndo } from './editPath';
import { loadProject } from './loadProject';
import { projectDialogs } from './projectDialogs';
import { NEEDS_DESKTOP, PROJECT_EXTENSIONS, PROJECT_FILTER, saveProject } from './saveProject';

let running: Promise<unknown> | null = null;

/**
 * Runs a project flow (save, open, new, recovery) unless another one is running: two at once
 * could ask over each other or write one file twice. A flow the person asked for is dropped then
 * (answers undefined); one of the start (`queue`) waits its turn.
 */
export async function projectFlow<T>(flow: () => Promise<T>, { queue = false } = {}): Promise<T | undefined> {
  while (running) {
    if (!queue) return undefined;
    await running.catch(() => undefined);
  }
  const run = flow();
  running = run;
  try {
    return await run;
  } finally {
    if (running === run) running = null;
  }
}

/**
 * True when the current project may be given up: it has no unsaved changes, or the user saved
 * them or chose not to. `before` completes the question ("closing", "opening another project").
 */
export async function okToLeave(before: string): Promise<boolean> {
  if (!session.unsaved) return true;
  const answer = await projectDialogs().askSaveChanges(before);
  if (answer === 'cancel') return false;
  return answer === 'save' ? saveProject() : true;
}

/**
 * Opens the project file at `path`. It does not ask about unsaved changes; its callers do. A file
 * that is not a project (or cannot be read) changes nothing. True when opened.
 */
export async function openProjectPath(path: string): Promise<boolean> {
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return false;
  }
  const name = basename(path);
  try {
    const info = await desktop.fileInfo(path).catch(() => null);
    // Not even read: its text would be larger still.
    if (info && info.size > MAX_PROJECT_TEXT_BYTES) throw new ProjectFileError(PROJECT_TOO_LARGE);
    const bytes = await desktop.readFile(path).catch((error: unknown) => {
      throw new ProjectFileError(NOT_A_PROJECT, { cause: error });
    });
    await loadProject(await decodeProject(bytes), projectNameOf(name), { desktop: true, path, name });
  } catch (error) {
    if (!(error instanceof ProjectFileError)) throw error;
    toast(error.message);
    return false;
  }
  addRecent(path);
  return true;
}

/** Asks about unsaved changes, then lets the user pick a project file and opens it. */
export async function openProject(): Promise<void> {
  if (!(await okToLeave('opening another project'))) return;
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return;
  }
  let path: string | null;
  try {
    path = await desktop.pickOpenFile(PROJECT_FILTER, PROJECT_EXTENSIONS);
  } catch (error) {
    toast(error instanceof Error ? error.message : String(error));
    return;
  }
  if (path !== null) await openProjectPath(path);
}

/**
 * An empty project in place of this one. Zoom, snap and stretch modes, the metronome, the known
 * songs and the library stay.
 */
export async function newProject(): Promise<void> {
  if (!(await okToLeave('starting a new project'))) return;
  projectReplacing.announce();
  replaceState(newProjectState());
  editor.loop = { on: false, start: 0, end: 8 };
  editor.selection.clear();
  editor.trackSel.clear();
  clearUndo();
  editor.playhead = 0;
  editor.scrollX = 0;
  editor.scrollY = 0;
  editor.focusTrackId = null;
  editor.projectName = 'Untitled';
  session.projectHandle = null;
  session.projectCopyMedia = false;
  session.mediaDeclined.clear();
  afterEdit(EVERYTHING);
  setDirty(false);
}

/**
 * The question when the window is asked to close with unsaved changes: true lets it close, and
 * then the autosave record goes too (a Don't Save means the changes are not wanted). While another
 * flow is asking something, the window stays and nothing more is asked.
 */
export async function okToClose(): Promise<boolean> {
  const ok = await projectFlow(() => okToLeave('closing'));
  if (ok) clearAutosave(true);
  return ok === true;
}
