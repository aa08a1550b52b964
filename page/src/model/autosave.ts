// The autosave record: the unsaved project kept in the settings store, so that work survives a
// program that did not close properly. It is written only while autosave is armed, which it is not
// from the start until the recovery question is answered: the start-up steps that mark the
// project saved must not delete the record left by a crash.

import { editor } from './editor';
import { state } from './project';
import { projectData, type ProjectDocument } from './projectData';
import { session } from './session';
import { readJsonSetting, removeSetting, writeSetting } from './settingsStore';

const AUTOSAVE_KEY = 'kalvoren:autosave';
export const AUTOSAVE_INTERVAL_MS = 60_000;

export interface AutosaveRecord {
  /** When it was written, milliseconds since 1970. */
  readonly at: number;
  /** The project's name. */
  readonly name: string;
  /** The project file's path, or null for a project never saved. */
  readonly path: string | null;
  /** The project document, without copies in the project folder. */
  readonly data: ProjectDocument;
}

/** What the start found: a record worth offering, with only its outline checked (loading checks the rest). */
export interface FoundRecord {
  readonly at: number;
  readonly name: string | null;
  readonly path: string | null;
  readonly data: { readonly project: { readonly clips?: unknown } };
}

let armed = false;
let foundAtStart: FoundRecord | null = null;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** Reads the record an earlier run left, before anything of this run can overwrite it. */
export function readAutosaveAtStart(): void {
  const record = readJsonSetting(AUTOSAVE_KEY);
  foundAtStart = null;
  if (!isObject(record) || !isObject(record.data) || !isObject(record.data.project)) return;
  foundAtStart = {
    at: typeof record.at === 'number' && Number.isFinite(record.at) ? record.at : 0,
    name: typeof record.name === 'string' && record.name !== '' ? record.name : null,
    path: typeof record.path === 'string' && record.path !== '' ? record.path : null,
    data: record.data as FoundRecord['data'],
  };
}

/** The record read at start when it holds a project, else null. */
export function recordFoundAtStart(): FoundRecord | null {
  return foundAtStart;
}

export function armAutosave(): void {
  armed = true;
}

/** Writes the record when armed, with unsaved changes to a project that has a track or a clip. */
export function autosave(now = Date.now()): void {
  if (!armed || !session.unsaved || (state.clips.length === 0 && state.tracks.length === 0)) return;
  const record: AutosaveRecord = {
    at: now,
    name: editor.projectName,
    path: session.projectHandle?.path ?? null,
    data: projectData(),
  };
  // A full store keeps the older record, or none.
  writeSetting(AUTOSAVE_KEY, JSON.stringify(record));
}

/** Deletes the record when armed, or when `force`d (the user chose to drop the changes). */
export function clearAutosave(force = false): void {
  if (armed || force) removeSetting(AUTOSAVE_KEY);
}
