import { describe, expect, it } from 'vitest';

import { requestHostMidi } from './hostMidi';
import { HostError } from './transport';

/** A host whose `midi_next` answers wait until the test gives them, one per ask. */
function scriptedHost() {
  const asks: Array<{ resolve: (entries: unknown) => void; reject: (error: Error) => void }> = [];
  let asked: () => void = () => {};
  const transport = {
    call: (command: string) => {
      expect(command).toBe('midi_next');
      return new Promise<unknown>((resolve, reject) => {
        asks.push({ resolve, reject });
        asked();
      });
    },
  };
  /** Answers the waiting ask and waits until the page has asked again. */
  const answer = async (entries: unknown): Promise<void> => {
    const next = new Promise<void>((resolve) => (asked = resolve));
    asks.at(-1)!.resolve(entries);
    await next;
  };
  return { transport, asks, answer };
}

describe('the host MIDI input as Web MIDI', () => {
  it('opens with the ports the host answers, then follows ports and messages in order, one ask at a time', async () => {
    const host = scriptedHost();
    const opening = requestHostMidi(host.transport);
    await host.answer([{ ports: [{ id: '20:0', name: 'Knobs' }] }]);
    const access = await opening;
    expect([...access.inputs.values()].map((input) => input.name)).toEqual(['Knobs']);

    const heard: string[] = [];
    let changes = 0;
    access.onstatechange = () => ++changes;
    access.addEventListener('statechange', () => ++changes);
    const hook = (): void => {
      for (const input of access.inputs.values()) {
        input.onmidimessage = (event) => heard.push(`${input.name} ${[...(event.data ?? [])].join(' ')}`);
      }
    };
    hook();
    access.addEventListener('statechange', hook);

    await host.answer([
      { port: '20:0', data: [176, 7, 100] },
      {
        ports: [
          { id: '20:0', name: 'Knobs' },
          { id: '24:0', name: 'Pads' },
        ],
      },
      { port: '24:0', data: [153, 36, 90] },
      { port: '20:0', data: [176, 7, 101] },
      { port: '99:0', data: [144, 1, 1] },
    ]);
    expect(heard).toEqual(['Knobs 176 7 100', 'Pads 153 36 90', 'Knobs 176 7 101']);
    expect(changes).toBe(2); // the property and the listener, once each

    // The same ports again change nothing; an unplugged port is gone.
    await host.answer([
      {
        ports: [
          { id: '20:0', name: 'Knobs' },
          { id: '24:0', name: 'Pads' },
        ],
      },
    ]);
    expect(changes).toBe(2);
    await host.answer([{ ports: [{ id: '24:0', name: 'Pads' }] }]);
    expect([...access.inputs.keys()]).toEqual(['24:0']);
    expect(changes).toBe(4);
    expect(host.asks).toHaveLength(5);
  });

  it('rejects with the host reason when the input cannot open', async () => {
    const host = scriptedHost();
    const opening = requestHostMidi(host.transport);
    host.asks[0]!.reject(new HostError('MIDI input is not available: no sequencer', 'midi_next', 500));
    await expect(opening).rejects.toThrow('MIDI input is not available: no sequencer');
  });
});
