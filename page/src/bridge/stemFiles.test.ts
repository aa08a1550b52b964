import { expect, it } from 'vitest';

import { stemFiles } from './stemFiles';
import type { Commands } from './transport';

const PATH = '/home/me/Music/Kalvoren Stems/Recordings/Take.wav';

/** A host that reserves the name, then fails or succeeds to write it; it notes each command. */
function host(writeFails: boolean) {
  const sent: string[] = [];
  const transport: Commands = {
    call: (command, args) => {
      sent.push(`${command} ${JSON.stringify(args)}`);
      return Promise.resolve(command === 'media_path' ? PATH : null);
    },
    callRaw: (command) => {
      sent.push(command);
      return writeFails ? Promise.reject(new Error('No space left on device')) : Promise.resolve(null);
    },
  };
  return { sent, files: stemFiles(transport) };
}

it('gives a reserved name back when its file could not be written, and keeps it when it was', async () => {
  const failing = host(true);
  await expect(failing.files.saveMedia('Recordings', 'Take', new Uint8Array(4))).rejects.toThrow(
    'No space left on device',
  );
  expect(failing.sent).toEqual([
    'media_path {"kind":"Recordings","name":"Take"}',
    'save_file',
    `media_release {"path":"${PATH}"}`,
  ]);

  const writing = host(false);
  expect(await writing.files.saveMedia('Recordings', 'Take', new Uint8Array(4))).toBe(PATH);
  expect(writing.sent).toEqual(['media_path {"kind":"Recordings","name":"Take"}', 'save_file']);
});
