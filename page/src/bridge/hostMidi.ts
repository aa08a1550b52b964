// The host's MIDI input in the shape the page uses for Web MIDI: an access with `inputs` and
// `statechange`, inputs with `midimessage` events carrying `data`. The host answers `midi_next`
// whenever ports change or messages arrive; the page asks again as soon as it has an answer, so
// one ask is always waiting and nothing on either side polls.

import { isRecord, wrongAnswer } from './answers';
import type { MidiMessageLike } from './midiAccess';
import type { Commands } from './transport';

export class HostMidiInput extends EventTarget {
  /** The page's handler; it reads only the message's bytes, as it does from a browser's input. */
  onmidimessage: ((event: MidiMessageLike) => void) | null = null;
  readonly type = 'input';

  constructor(
    readonly id: string,
    readonly name: string,
  ) {
    super();
  }

  deliver(data: Uint8Array): void {
    const event = Object.assign(new Event('midimessage'), { data });
    this.onmidimessage?.(event);
    this.dispatchEvent(event);
  }
}

export class HostMidiAccess extends EventTarget {
  readonly inputs = new Map<string, HostMidiInput>();
  onstatechange: ((event: Event) => void) | null = null;

  /** Takes one answer's entries, in order. */
  take(entries: unknown[]): void {
    for (const entry of entries) {
      if (!isRecord(entry)) continue;
      if (Array.isArray(entry.ports)) this.#ports(entry.ports);
      else if (typeof entry.port === 'string' && Array.isArray(entry.data)) {
        this.inputs.get(entry.port)?.deliver(Uint8Array.from(entry.data as number[]));
      }
    }
  }

  #ports(ports: unknown[]): void {
    const now = new Map<string, string>();
    for (const port of ports) {
      if (isRecord(port) && typeof port.id === 'string' && typeof port.name === 'string') now.set(port.id, port.name);
    }
    let changed = false;
    for (const id of [...this.inputs.keys()]) {
      if (now.get(id) !== this.inputs.get(id)!.name) {
        this.inputs.delete(id);
        changed = true;
      }
    }
    for (const [id, name] of now) {
      if (this.inputs.has(id)) continue;
      this.inputs.set(id, new HostMidiInput(id, name));
      changed = true;
    }
    if (!changed) return;
    const event = new Event('statechange');
    this.onstatechange?.(event);
    this.dispatchEvent(event);
  }
}

/**
 * Opens the host's MIDI input: resolves with the access once the host has answered with its
 * ports, or rejects with the host's reason. Afterwards it keeps one ask waiting for as long as the
 * host answers.
 */
export async function requestHostMidi(transport: Pick<Commands, 'call'>): Promise<HostMidiAccess> {
  const access = new HostMidiAccess();
  const ask = async (): Promise<void> => {
    const entries = await transport.call('midi_next');
    if (!Array.isArray(entries)) wrongAnswer('midi_next', entries, 'a list');
    access.take(entries);
  };
  await ask();
  void (async () => {
    try {
      for (;;) await ask();
    } catch {
      // The host is gone or its input failed since: the ports stay as they were last seen.
    }
  })();
  return access;
}
