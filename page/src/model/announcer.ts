// One kind of news and whoever listens to it. Lower layers announce; upper layers listen and own
// the disposer that `listen` returns, so nothing below ever calls upward.

export class Announcer<News = void> {
  readonly #listeners = new Set<(news: News) => void>();

  /** Calls `listener` with every announcement from now on; the returned function stops that. */
  listen(listener: (news: News) => void): () => void {
    // A wrapper of its own, so the same function listening twice is removed once per disposer.
    const own = (news: News): void => listener(news);
    this.#listeners.add(own);
    return () => this.#listeners.delete(own);
  }

  /** Tells every listener; one that fails is logged and the others still hear it. */
  announce(news: News): void {
    for (const listener of [...this.#listeners]) {
      try {
        listener(news);
      } catch (error) {
        console.error('A listener failed:', error);
      }
    }
  }
}
