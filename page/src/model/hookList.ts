// An ordered list of named steps that other parts of the page fill in. The model names the steps
// and their order; the parts that do the work register into them, so the model never imports
// the interface.

export type Hook<Args extends unknown[] = []> = (...args: Args) => void | Promise<void>;

export class HookList<Step extends string, Args extends unknown[] = []> {
  readonly #steps: readonly Step[];
  readonly #hooks = new Map<Step, Array<Hook<Args>>>();

  constructor(steps: readonly Step[]) {
    this.#steps = steps;
    for (const step of steps) this.#hooks.set(step, []);
  }

  /** Adds `hook` to the end of `step`; the returned function removes it again. */
  add(step: Step, hook: Hook<Args>): () => void {
    const hooks = this.#hooks.get(step)!;
    hooks.push(hook);
    return () => {
      const at = hooks.indexOf(hook);
      if (at >= 0) hooks.splice(at, 1);
    };
  }

  /** Every hook, step by step in order. */
  *inOrder(): Generator<[Step, Hook<Args>]> {
    for (const step of this.#steps) for (const hook of [...this.#hooks.get(step)!]) yield [step, hook];
  }
}
