// The page's add-on functions: start an add-on's installer, or remove the installed add-ons.

import type { Transport } from './transport';

/** The AI add-ons: stem separation, and the voice tools. */
export type AddonKind = 'stems' | 'voice';

export interface AddonFunctions {
  /** Starts the kind's installer in a window of its own; it does not wait for it. */
  install(kind: AddonKind): Promise<void>;
  /** Removes the installed add-ons; answers the bytes freed (0 when none were installed). */
  remove(): Promise<number>;
}

export type AddonTransport = Pick<Transport, 'call'>;

export function addonFunctions(transport: AddonTransport): AddonFunctions {
  return {
    install: async (kind) => {
      await transport.call('addons_install', { kind });
    },
    remove: async () => {
      const freed = await transport.call('addons_remove');
      if (typeof freed !== 'number') throw new TypeError(`addons_remove answered ${JSON.stringify(freed)}, not a number`);
      return freed;
    },
  };
}
