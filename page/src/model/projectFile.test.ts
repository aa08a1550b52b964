import { constants, deflateRawSync, inflateRawSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';

import { checkProjectDocument } from './projectDocument';
import {
  decodeProject,
  encodeProject,
  MAX_PROJECT_TEXT_BYTES,
  NOT_A_PROJECT,
  PROJECT_TOO_LARGE,
  ProjectFileError,
  projectNameOf,
} from './projectFile';

const DOCUMENT = { app: 'Kalvoren', version: 1, project: { bpm: 128, clips: [] }, note: 'Café — ♪' };
const json = JSON.stringify(DOCUMENT);
const utf8 = (text: string) => new Uint8Array(Buffer.from(text, 'utf8'));

function container(flag: number, body: Uint8Array): Uint8Array<ArrayBuffer> {
  const file = new Uint8Array(12 + body.byteLength);
  file.set([...Buffer.from('KALVOREN'), 1, flag, 0, 0]);
  file.set(body, 12);
  return file;
}

async function failure(bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  const error = await decodeProject(bytes).then(
    () => null,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(ProjectFileError);
  return (error as Error).message;
}

describe('the project file container', () => {
  it('is the magic, version 1, flag 1, two zero bytes, then the compact document as raw DEFLATE', async () => {
    const file = await encodeProject(DOCUMENT);
    expect([...file.subarray(0, 12)]).toEqual([...Buffer.from('KALVOREN'), 1, 1, 0, 0]);
    // A raw stream: no zlib header, and it inflates to the compact UTF-8 text (no BOM).
    expect(inflateRawSync(file.subarray(12)).toString('utf8')).toBe(json);
    expect(await decodeProject(file)).toEqual(DOCUMENT);
  });

  it.each([
    ['the container with flag 0 and a plain body', container(0, utf8(json))],
    ['the container with an unknown flag, read as plain text', container(7, utf8(json))],
    ['a DEFLATE stream made by another compressor', container(1, new Uint8Array(deflateRawSync(json, { level: 1 })))],
    ['older plain JSON', utf8(json)],
    ['older plain JSON with a byte order mark', utf8(`\uFEFF${json}`)],
    [
      'the container with the version byte of a later program',
      new Uint8Array([...container(1, deflateRawSync(json))].map((b, i) => (i === 8 ? 9 : b))),
    ],
  ])('opens %s', async (_, bytes) => {
    expect(await decodeProject(bytes)).toEqual(DOCUMENT);
  });

  it.each([
    ['a damaged DEFLATE body', container(1, new Uint8Array([0xff, 0xff, 0xff, 0x00, 0x13]))],
    ['a truncated DEFLATE body', container(1, new Uint8Array(deflateRawSync(json)).subarray(0, 20))],
    ['text that is not JSON', utf8('<html>not a project</html>')],
    ['the magic alone, shorter than a header (read as text)', utf8('KALVOREN\x01')],
    ['an empty file', new Uint8Array(0)],
  ])('refuses %s as not a project', async (_, bytes) => {
    expect(await failure(bytes)).toBe(NOT_A_PROJECT);
  });

  it('reads a file under 12 bytes as plain text, which no project is', async () => {
    const short = await decodeProject(utf8('{"app":1}'));
    expect(short).toEqual({ app: 1 });
    expect(checkProjectDocument(short)).toBeNull();
  });

  it('stops unpacking a small file that would expand past the limit, and refuses plain text past it', async () => {
    // Run-length coding packs 64 MB of spaces into 64 kB, and quickly.
    const spaces = deflateRawSync(Buffer.alloc(MAX_PROJECT_TEXT_BYTES + 1, 0x20), { strategy: constants.Z_RLE });
    const bomb = container(1, new Uint8Array(spaces));
    expect(bomb.byteLength).toBeLessThan(MAX_PROJECT_TEXT_BYTES / 500);
    expect(await failure(bomb)).toBe(PROJECT_TOO_LARGE);

    expect(await failure(container(0, new Uint8Array(MAX_PROJECT_TEXT_BYTES + 1)))).toBe(PROJECT_TOO_LARGE);
  }, 30_000);
});

describe('a project name', () => {
  it.each([
    ['My Mix.kalvoren', 'My Mix'],
    ['My Mix.KALVOREN', 'My Mix'],
    ['Old Set.kalvoren.json', 'Old Set'],
    ['Old Set.Kalvoren.JSON', 'Old Set'],
    ['notes.json', 'notes.json'],
    ['Set.kalvoren.bak', 'Set.kalvoren.bak'],
  ])('of %s is %s', (file, name) => {
    expect(projectNameOf(file)).toBe(name);
  });
});
