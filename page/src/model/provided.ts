// Functions that a part of the page hands to the parts below it, which cannot import it: the part
// provides them when it sets up, and until then the parts below simply go without.

export interface Provided<T extends object> {
  /** The functions provided so far. */
  readonly hooks: Readonly<Partial<T>>;
  /** Installs a part's functions; the returned function removes them again. */
  provide(part: Partial<T>): () => void;
}

export function provided<T extends object>(): Provided<T> {
  const hooks: Partial<T> = {};
  return {
    hooks,
    provide(part) {
      Object.assign(hooks, part);
      return () => {
        for (const name of Object.keys(part) as Array<keyof T>) if (hooks[name] === part[name]) delete hooks[name];
      };
    },
  };
}
