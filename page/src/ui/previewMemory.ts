// The memory that prepared preview files hold, within a bound: the least recently previewed
// give theirs back first.

export class PreviewMemory<K> {
  /** Least recently used first. */
  readonly #held = new Map<K, number>();
  #total = 0;

  constructor(readonly limit: number) {}

  get total(): number {
    return this.#total;
  }

  has(key: K): boolean {
    return this.#held.has(key);
  }

  /**
   * Marks `key` as just used, holding `bytes` (its earlier size when left out), and answers the
   * keys that must give their files back to keep within the limit, oldest first. Neither `key`
   * nor a key `pinned` answers true for is ever among them.
   */
  use(key: K, bytes: number | undefined, pinned: (key: K) => boolean): K[] {
    const size = bytes ?? this.#held.get(key) ?? 0;
    this.forget(key);
    this.#held.set(key, size);
    this.#total += size;
    const released: K[] = [];
    for (const old of this.#held.keys()) {
      if (this.#total <= this.limit) break;
      if (old === key || pinned(old)) continue;
      released.push(old);
      this.forget(old);
    }
    return released;
  }

  forget(key: K): void {
    this.#total -= this.#held.get(key) ?? 0;
    this.#held.delete(key);
  }
}
