// A settings store in memory for tests under Node, where the web view's local storage is absent.
// `refuse` makes it behave like a full or blocked store.

import { afterEach, beforeEach, vi } from 'vitest';

export class MemoryStorage implements Storage {
  readonly #items = new Map<string, string>();
  refuse = false;

  get length(): number {
    return this.#items.size;
  }

  clear(): void {
    this.#items.clear();
  }

  getItem(key: string): string | null {
    return this.#items.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.#items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.#items.delete(key);
  }

  setItem(key: string, value: string): void {
    if (this.refuse) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.#items.set(key, String(value));
  }
}

/** A fresh store in place of the web view's for every test of the calling file; gives the current one. */
export function memoryStorageForEachTest(): () => MemoryStorage {
  let store = new MemoryStorage();
  beforeEach(() => {
    store = new MemoryStorage();
    vi.stubGlobal('localStorage', store);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });
  return () => store;
}
