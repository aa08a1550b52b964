import { describe, expect, it } from 'vitest';

import { stemFunctions } from './stems';
import { recordingTransport } from './testing/recordingTransport';

const queued = {
  id: 'a0',
  name: 'x',
  mode: '4',
  label: '4 stems',
  state: 'queued',
  progress: 0,
  cached: false,
  ext: 'wav',
};

describe('the stem functions', () => {
  it('send the song with percent-encoded headers, WAV and not fresh unless asked', async () => {
    const { transport, sent } = recordingTransport(queued);
    const stems = stemFunctions(transport);
    await stems.separate(new Uint8Array(4), '4', 'Café: Live 100%');
    await stems.separate(new Uint8Array(4), '2', 'song', 'mp3', true);
    expect(sent).toEqual([
      {
        command: 'stems_separate',
        headers: { mode: '4', name: 'Caf%C3%A9%3A%20Live%20100%25', format: 'wav', fresh: '0' },
      },
      { command: 'stems_separate', headers: { mode: '2', name: 'song', format: 'mp3', fresh: '1' } },
    ]);
  });

  it('look up by digest and answer null when there is no earlier result', async () => {
    const { transport, sent } = recordingTransport(null);
    expect(await stemFunctions(transport).lookup('ab'.repeat(20), '6', 'Song', 'wav')).toBeNull();
    expect(sent).toEqual([
      { command: 'stems_lookup', args: { digest: 'ab'.repeat(20), mode: '6', name: 'Song', format: 'wav' } },
    ]);
  });

  it('refuse answers that are not what the command promises, naming the value', async () => {
    await expect(
      stemFunctions(recordingTransport({ id: 'a0', state: 'finished', progress: 1 }).transport).job('a0'),
    ).rejects.toThrow('stems_job answered {"id":"a0","state":"finished","progress":1}, not a stem job');
    await expect(stemFunctions(recordingTransport({ reason: 'x' }).transport).status()).rejects.toThrow(TypeError);
    await expect(stemFunctions(recordingTransport(queued).transport).file('a0', 'vocals')).rejects.toThrow('not bytes');
    const bytes = new ArrayBuffer(3);
    expect(await stemFunctions(recordingTransport(bytes).transport).file('a0', 'vocals')).toBe(bytes);
  });
});
