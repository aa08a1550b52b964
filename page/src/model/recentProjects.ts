// The recent list: the last projects opened or saved, newest first, kept in the settings store.

import { readJsonSetting, writeSetting } from './settingsStore';

const RECENT_KEY = 'kalvoren:recent';
export const RECENT_LIMIT = 10;

export interface RecentProject {
  /** Full path of the project file. */
  readonly path: string;
  /** When it was last opened or saved, milliseconds since 1970. */
  readonly at: number;
}

/** The stored list; entries without a path are passed over, and a damaged value reads as empty. */
export function recentProjects(): RecentProject[] {
  const stored = readJsonSetting(RECENT_KEY);
  if (!Array.isArray(stored)) return [];
  return stored.flatMap((entry: unknown) => {
    if (typeof entry !== 'object' || entry === null) return [];
    const { path, at } = entry as { path?: unknown; at?: unknown };
    if (typeof path !== 'string' || path === '') return [];
    return [{ path, at: typeof at === 'number' && Number.isFinite(at) ? at : 0 }];
  });
}

/** Keeps the first ten; a store that refuses keeps nothing new. */
export function saveRecents(list: readonly RecentProject[]): void {
  writeSetting(RECENT_KEY, JSON.stringify(list.slice(0, RECENT_LIMIT)));
}

/** Puts the path first, dropping older entries of the same path in any letter case. */
export function addRecent(path: string, now = Date.now()): void {
  const lower = path.toLowerCase();
  saveRecents([{ path, at: now }, ...recentProjects().filter((entry) => entry.path.toLowerCase() !== lower)]);
}

export function removeRecent(path: string): void {
  saveRecents(recentProjects().filter((entry) => entry.path !== path));
}
