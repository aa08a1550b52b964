// The per-user settings store: the web view's local storage, under "kalvoren:" keys. A store that
// is full, blocked or absent reads as empty and keeps nothing; no caller has anything better to
// do about it, so failures stop here.

export function readSetting(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** False when the store refused the value. */
export function writeSetting(key: string, value: string): boolean {
  try {
    if (!globalThis.localStorage) return false;
    globalThis.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** The value parsed as JSON; null when absent or not JSON. */
export function readJsonSetting(key: string): unknown {
  const text = readSetting(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function removeSetting(key: string): void {
  try {
    globalThis.localStorage?.removeItem(key);
  } catch {
    // A blocked store has nothing of ours to remove.
  }
}
