// The page's file functions through the real host in browser mode: a home folder of the test's
// own, and dialogs answered by the scripted stand-in (--test-dialogs).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, test, type ServedHost } from './host';
import { homeEnv } from './testHome';

type DesktopModule = typeof import('../../page/desktop');
const DESKTOP = '/desktop.js';

interface Home {
  readonly root: string;
  readonly library: string;
  readonly script: string;
  readonly env: NodeJS.ProcessEnv;
}

function makeHome(dialogs: unknown[]): Home {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-files-e2e-'));
  const library = path.join(root, 'Music/Library');
  fs.mkdirSync(path.join(library, 'Live'), { recursive: true });
  fs.mkdirSync(path.join(library, '.cache'), { recursive: true });
  fs.writeFileSync(path.join(library, 'a.MP3'), Buffer.from([0x49, 0x44, 0x33, 0, 1, 2, 255]));
  fs.writeFileSync(path.join(library, 'b.txt'), 'not audio');
  fs.writeFileSync(path.join(library, 'Live/c.flac'), 'fLaC....');
  fs.writeFileSync(path.join(library, '.cache/d.wav'), 'hidden');
  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify(dialogs));
  const env = homeEnv(root);
  return { root, library, script, env };
}

test.describe('file functions of the desktop bridge', () => {
  test.describe.configure({ mode: 'serial' });
  let home: Home;
  let host: ServedHost;

  test.beforeAll(async () => {
    home = makeHome([]);
    fs.writeFileSync(
      home.script,
      JSON.stringify([
        { dialog: 'pick_open_file', answer: path.join(home.library, 'a.MP3') },
        { dialog: 'pick_save_path', answer: null },
        { dialog: 'pick_folder', answer: home.library },
      ]),
    );
    host = await startHost(['--test-dialogs', home.script], home.env);
  });

  test.afterAll(() => {
    host.process.kill('SIGTERM');
    fs.rmSync(home.root, { recursive: true, force: true });
  });

  test('reads and writes files, and answers pickers from the script', async ({ page }) => {
    await page.goto(host.url);
    const seen = await page.evaluate(async (url) => {
      const { desktop, DesktopFile, dirname, join } = (await import(url)) as DesktopModule;
      const host = desktop!;
      const picked = (await host.pickOpenFile('Audio files', ['mp3', 'wav']))!;
      const bytes = new Uint8Array(await host.readFile(picked));

      const saved = join(dirname(picked), 'Exports/Café – take 1.txt');
      await host.saveFile(saved, new TextEncoder().encode('première ligne\n'));
      await host.saveFile(saved, new Blob(['seconde ligne\n']));
      const cancelled = await host.pickSavePath('Mix.wav', 'WAV', ['wav']);

      const folder = (await host.pickFolder())!;
      const entries = await host.scanFolder(folder);
      const flac = entries.find((entry) => entry.name === 'c.flac')!;
      const fromListing = DesktopFile.fromEntry(flac);
      return {
        picked,
        bytes: Array.from(bytes),
        text: await host.readText(saved),
        info: await host.fileInfo(saved),
        folderInfo: await host.fileInfo(folder),
        cancelled,
        rels: entries.map((entry) => entry.rel).sort(),
        flac: { rel: flac.rel, size: flac.size, path: flac.path },
        listed: new TextDecoder().decode(await fromListing.arrayBuffer()),
        copied: await host.copyInto(picked, join(folder, 'Project')),
        licence: (await host.resourceText('LICENSE.txt')).split('\n')[0],
      };
    }, DESKTOP);

    expect(seen.picked).toBe(path.join(home.library, 'a.MP3'));
    expect(seen.bytes).toEqual([0x49, 0x44, 0x33, 0, 1, 2, 255]);
    expect(seen.text).toBe('seconde ligne\n');
    expect(seen.info).toEqual({ size: 14, modified: expect.any(Number) });
    expect(seen.folderInfo).toBeNull();
    expect(seen.cancelled).toBeNull();
    expect(seen.rels).toEqual(['Live/c.flac', 'a.MP3']);
    expect(seen.flac).toEqual({ rel: 'Live/c.flac', size: 8, path: path.join(home.library, 'Live/c.flac') });
    expect(seen.listed).toBe('fLaC....');
    expect(seen.copied).toBe('a.MP3');
    expect(seen.licence).toBe('Wavelorn');
    expect(fs.readFileSync(path.join(home.library, 'Exports/Café – take 1.txt'), 'utf8')).toBe('seconde ligne\n');

    // The pickers were shown with what the page asked for.
    const shown = fs
      .readFileSync(`${home.script}.shown`, 'utf8')
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line) as unknown);
    expect(shown).toEqual([
      { dialog: 'pick_open_file', filterName: 'Audio files', extensions: ['mp3', 'wav'] },
      { dialog: 'pick_save_path', filterName: 'WAV', extensions: ['wav'], suggested: 'Mix.wav' },
      { dialog: 'pick_folder', title: 'Choose a music folder' },
    ]);
  });

  test('saves media under a free name in the stems root and reads stems back by path', async ({ page }) => {
    await page.goto(host.url);
    const outside = path.join(home.library, 'a.MP3');
    const seen = await page.evaluate(
      async ([url, outsidePath]) => {
        const { desktop } = (await import(url!)) as DesktopModule;
        const stems = desktop!.stems;
        const wav = new Uint8Array([0x52, 0x49, 0x46, 0x46, 9, 8, 7]);
        const first = await stems.saveMedia('Bounces', 'My Song: take 1?', wav);
        const second = await stems.saveMedia('Bounces', 'My Song: take 1?', wav);
        const back = await stems.byPath(
          `C:\\Users\\someone\\Music\\Kalvoren Stems\\Bounces\\${first.split('/').at(-1)}`,
        );
        return {
          first,
          second,
          back: back && Array.from(new Uint8Array(back)),
          outside: await stems.byPath(outsidePath!),
        };
      },
      [DESKTOP, outside],
    );
    const bounces = path.join(home.root, 'Music/Kalvoren Stems/Bounces');
    expect(seen.first).toBe(path.join(bounces, 'My Song_ take 1_.wav'));
    expect(seen.second).toBe(path.join(bounces, 'My Song_ take 1_ (2).wav'));
    expect(seen.back).toEqual([0x52, 0x49, 0x46, 0x46, 9, 8, 7]);
    expect(seen.outside).toBeNull();
  });

  test('passes the host failure messages to the page unchanged', async ({ page }) => {
    await page.goto(host.url);
    const missing = path.join(home.root, 'nowhere/song.wav');
    const failures = await page.evaluate(
      async ([url, missingPath]) => {
        const { desktop } = (await import(url!)) as DesktopModule;
        const host = desktop!;
        const failure = (attempt: Promise<unknown>) =>
          attempt.then(
            () => 'answered',
            (error: Error) => `${error.name}: ${error.message}`,
          );
        return [
          await failure(host.readFile(missingPath!)),
          await failure(host.scanFolder(missingPath!)),
          await failure(host.resourceText('license.txt')),
          await failure(host.revealInFolder(missingPath!)),
          // The script has no answer left: the stand-in says so rather than guessing.
          await failure(host.pickFolder('One more')),
        ];
      },
      [DESKTOP, missing],
    );
    expect(failures).toEqual([
      `HostError: Could not read ${missing}: No such file or directory`,
      `HostError: Folder not found: ${missing}`,
      'HostError: not a shipped file',
      `HostError: The file isn't there any more: ${missing}`,
      'HostError: The dialog script has no answer left for pick_folder',
    ]);
  });
});

test('pickers in browser mode without a display say there is none', async ({ page, host }) => {
  await page.goto(host.url);
  const failure = await page.evaluate(async (url) => {
    const { desktop } = (await import(url)) as DesktopModule;
    return desktop!.pickFolder().then(
      () => 'answered',
      (error: Error) => error.message,
    );
  }, DESKTOP);
  expect(failure).toBe('Wavelorn has no display to show this dialog on');
});
