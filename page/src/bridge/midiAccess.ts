// Where the page's MIDI comes from, chosen once: in the desktop window the host's input; in a
// browser its own Web MIDI when it has one, else the host's input (browser mode). Both are used
// through the same few members of the Web MIDI access.

import { requestHostMidi } from './hostMidi';
import type { BridgeMode, Commands } from './transport';

export const NO_MIDI = 'MIDI is not supported here — use Chrome or Edge, or the desktop app';

/** One whole message of a `midimessage` event. */
export interface MidiMessageLike {
  readonly data: Uint8Array | null;
}

export interface MidiInputLike {
  readonly id: string;
  readonly name?: string | null;
  onmidimessage: ((event: MidiMessageLike) => void) | null;
}

export interface MidiAccessLike {
  readonly inputs: ReadonlyMap<string, MidiInputLike>;
  addEventListener(type: 'statechange', listener: () => void): void;
}

interface WebMidiNavigator {
  requestMIDIAccess?: (options?: { sysex?: boolean }) => Promise<unknown>;
}

/**
 * The function that asks for MIDI access. `host` is null when the page runs without the
 * program; `browser` is the page's navigator.
 */
export function midiSource(
  host: { mode: BridgeMode; transport: Pick<Commands, 'call'> } | null,
  browser: WebMidiNavigator | undefined,
): () => Promise<MidiAccessLike> {
  if (host?.mode !== 'window' && typeof browser?.requestMIDIAccess === 'function') {
    const request = browser.requestMIDIAccess.bind(browser);
    // The browser's access has these members; its event types are wider than the page needs.
    return async () => (await request({ sysex: false })) as MidiAccessLike;
  }
  if (host) return () => requestHostMidi(host.transport);
  return () => Promise.reject(new Error(NO_MIDI));
}
