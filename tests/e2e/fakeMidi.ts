// A Web MIDI access made in the page before it loads (`navigator.requestMIDIAccess` replaced),
// whose ports and messages a test drives through `globalThis.fakeMidi`.
import type { Page } from '@playwright/test';

/** What the page is given for Web MIDI: an access granted, refused, or never answered. */
export type Answer = 'grant' | 'refuse' | 'never';

export interface FakeMidi {
  plug(id: string, name: string): void;
  unplug(id: string): void;
  /** Announces a change of ports without one (as a browser may). */
  change(): void;
  send(id: string, ...messages: number[][]): void;
}

declare global {
  var fakeMidi: FakeMidi;
}

export async function withFakeMidi(page: Page, answer: Answer): Promise<void> {
  await page.addInitScript((answer: Answer) => {
    // Inputs deliver as a browser's do: to `onmidimessage` and to every added listener.
    class Input extends EventTarget {
      onmidimessage: ((event: Event) => void) | null = null;
      readonly type = 'input';
      constructor(
        readonly id: string,
        readonly name: string,
      ) {
        super();
      }
      deliver(data: number[]): void {
        const event = Object.assign(new Event('midimessage'), { data: Uint8Array.from(data) });
        this.onmidimessage?.(event);
        this.dispatchEvent(event);
      }
    }
    const inputs = new Map<string, Input>();
    const access = Object.assign(new EventTarget(), { inputs, onstatechange: null });
    const change = () => access.dispatchEvent(new Event('statechange'));
    globalThis.fakeMidi = {
      plug(id, name) {
        inputs.set(id, new Input(id, name));
        change();
      },
      unplug(id) {
        inputs.delete(id);
        change();
      },
      change,
      send(id, ...messages) {
        for (const data of messages) inputs.get(id)?.deliver(data);
      },
    };
    const request = {
      grant: () => Promise.resolve(access),
      refuse: () => Promise.reject(new DOMException('MIDI access was refused', 'SecurityError')),
      never: () => new Promise(() => {}),
    }[answer];
    Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', { value: request, configurable: true });
  }, answer);
}
