// The page's add-on functions: start an add-on's installer, or remove the installed add-ons.

import { isRecord, wrongAnswer } from './answers';
import type { Commands } from './transport';

/** The AI add-ons: stem separation, and the voice tools. */
export type AddonKind = 'stems' | 'voice';

/**
 * Whether an add-on's tool can run: when it cannot, why, and the add-on that would make it run;
 * when it can, the tool's own check answer (`device`, `gpu`) too.
 */
export interface ToolStatus<Kind extends AddonKind> {
  readonly available: boolean;
  readonly reason?: string;
  readonly installable?: Kind;
  readonly device?: string;
  readonly gpu?: string | null;
  readonly [key: string]: unknown;
}

export function asToolStatus<Kind extends AddonKind>(value: unknown, command: string): ToolStatus<Kind> {
  if (!isRecord(value) || typeof value.available !== 'boolean') wrongAnswer(command, value, 'a status');
  return value as ToolStatus<Kind>;
}

export interface AddonFunctions {
  /** Starts the kind's installer in a window of its own; it does not wait for it. */
  install(kind: AddonKind): Promise<void>;
  /** Removes the installed add-ons; answers the bytes freed (0 when none were installed). */
  remove(): Promise<number>;
}

export function addonFunctions(transport: Pick<Commands, 'call'>): AddonFunctions {
  return {
    install: async (kind) => {
      await transport.call('addons_install', { kind });
    },
    remove: async () => {
      const freed = await transport.call('addons_remove');
      if (typeof freed !== 'number') wrongAnswer('addons_remove', freed, 'a number');
      return freed;
    },
  };
}
