import { describe, expect, it } from 'vitest';

import { HostMidiAccess } from './hostMidi';
import { NO_MIDI, midiSource } from './midiAccess';

describe('where MIDI comes from', () => {
  const webMidi = { requestMIDIAccess: () => Promise.resolve('web midi') };
  const host = (mode: 'window' | 'browser') => ({
    mode,
    // The ports at once; later asks wait, as they do until something happens.
    transport: {
      call: (() => {
        let asked = 0;
        return () => (asked++ ? new Promise(() => {}) : Promise.resolve([{ ports: [{ id: '1', name: 'Host port' }] }]));
      })(),
    },
  });

  it.each([
    ['the desktop window, even where the web view offers Web MIDI', host('window'), webMidi, 'host'],
    ['a browser with Web MIDI, beside the program', host('browser'), webMidi, 'web midi'],
    ['a browser without Web MIDI, beside the program', host('browser'), {}, 'host'],
  ] as const)('%s', async (_, bridge, browser, expected) => {
    const access = await midiSource(bridge, browser)();
    expect(access instanceof HostMidiAccess ? 'host' : access).toBe(expected);
  });

  it('a browser without Web MIDI and without the program says so', async () => {
    await expect(midiSource(null, {})()).rejects.toThrow(NO_MIDI);
    await expect(midiSource(null, undefined)()).rejects.toThrow(NO_MIDI);
  });
});
