// Installing and removing the AI add-ons from the Help menu, through the real host in browser
// mode: a home and a program folder of the test's own, the removal question answered by the
// scripted dialogs (or, with no display for the host's dialogs, by the browser), and a fake
// terminal program that records the installer it was asked to run.
import type { Page } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { openEditor } from './editorPage';
import { expect, startHost, test, type ServedHost } from './host';
import { chooseFromMenubar } from './menuPage';
import { copyProgram } from './programCopy';
import { homeEnv } from './testHome';

const GB = 1073741824;

interface Setup {
  readonly root: string;
  readonly addon: string;
  readonly program: string;
  readonly script: string;
  readonly env: NodeJS.ProcessEnv;
}

// A program folder with a copy of the program (and only the installers a test puts there), a
// home whose add-on folder holds an installed-looking add-on of 1.5 GB (one sparse file), and a
// terminal program that writes down what it ran.
function setUp(dialogs: unknown[]): Setup {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-addons-e2e-'));
  const programFolder = path.join(root, 'program');
  const addon = path.join(root, '.local/share/Kalvoren');
  const bin = path.join(root, 'bin');
  for (const folder of [bin, path.join(addon, 'venv/lib'), path.join(addon, 'voice-venv/bin')]) {
    fs.mkdirSync(folder, { recursive: true });
  }
  const program = copyProgram(programFolder);

  const big = fs.openSync(path.join(addon, 'venv/lib/torch.so'), 'w');
  fs.ftruncateSync(big, 1.5 * GB);
  fs.closeSync(big);
  fs.writeFileSync(path.join(addon, 'voice-venv/bin/python'), 'x');
  fs.writeFileSync(path.join(addon, 'stems-index.json'), '{}');
  fs.writeFileSync(path.join(addon, 'notes.txt'), 'not an add-on file');

  const terminal = path.join(bin, 'x-terminal-emulator');
  fs.writeFileSync(terminal, `#!/bin/sh\nprintf '%s\\n' "$@" > "${root}/.ran"\n/bin/mv "${root}/.ran" "${root}/ran"\n`);
  fs.chmodSync(terminal, 0o755);

  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify(dialogs));
  const env = { ...homeEnv(root), PATH: `${bin}:${process.env.PATH ?? '/usr/bin:/bin'}` };
  return { root, addon, program, script, env };
}

const toast = (page: Page) => page.locator('#toast');
const removeAddons = (page: Page) => chooseFromMenubar(page, 'Help', 'Remove AI add-ons…');

test.describe('the AI add-ons', () => {
  let setup: Setup;
  let host: ServedHost | undefined;

  test.afterEach(() => {
    host?.process.kill('SIGTERM');
    host = undefined;
    fs.rmSync(setup.root, { recursive: true, force: true });
  });

  async function open(page: Page, args: string[]): Promise<void> {
    host = await startHost(args, setup.env, setup.program);
    await openEditor(page, host.url);
  }

  /** The questions the host's scripted dialogs were asked so far. */
  function asked(): { dialog: string; message: string }[] {
    const shown = `${setup.script}.shown`;
    if (!fs.existsSync(shown)) return [];
    return fs
      .readFileSync(shown, 'utf8')
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line) as { dialog: string; message: string });
  }

  test('the removal question answered Cancel deletes nothing; answered OK removes the add-ons and says how much', async ({
    page,
  }) => {
    setup = setUp([
      { dialog: 'question', answer: false },
      { dialog: 'question', answer: true },
      { dialog: 'question', answer: true },
    ]);
    await open(page, ['--test-dialogs', setup.script]);

    await removeAddons(page);
    await expect.poll(() => asked().length).toBe(1);
    expect(fs.readdirSync(setup.addon).sort()).toEqual(['notes.txt', 'stems-index.json', 'venv', 'voice-venv']);
    await expect(toast(page)).toBeHidden();

    await removeAddons(page);
    await expect(toast(page)).toHaveText('AI add-ons removed: 1.5 GB freed');
    expect(fs.readdirSync(setup.addon)).toEqual(['notes.txt']);

    await removeAddons(page);
    await expect(toast(page)).toHaveText("The AI add-ons weren't installed, so there was nothing to remove");

    expect(asked()).toHaveLength(3);
    expect(asked()[0]).toEqual({
      dialog: 'question',
      message:
        'Remove the AI add-ons (stem separation and voice tools)?\n\nThis frees the space they use, usually 5–10 GB. ' +
        'Your projects, stems, recordings and voice models are kept. You can install the add-ons again any time ' +
        'from the Help menu.',
    });
  });

  test('without a display for the host, the browser asks the removal question', async ({ page }) => {
    setup = setUp([]);
    await open(page, []);
    const questions: string[] = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void (questions.length === 1 ? dialog.dismiss() : dialog.accept());
    });
    await removeAddons(page);
    await expect.poll(() => questions.length).toBe(1);
    expect(fs.existsSync(path.join(setup.addon, 'venv'))).toBe(true);
    await removeAddons(page);
    await expect(toast(page)).toHaveText('AI add-ons removed: 1.5 GB freed');
    expect(questions).toHaveLength(2);
    expect(questions[0]).toMatch(/^Remove the AI add-ons/);
  });

  test('an installer starts in a terminal window of its own, or the page says which file is missing', async ({
    page,
  }) => {
    setup = setUp([]);
    const installer = path.join(path.dirname(setup.program), 'Install Stem Separation.sh');
    fs.writeFileSync(installer, '#!/bin/sh\necho installing\n');
    await open(page, []);

    await chooseFromMenubar(page, 'Help', 'Install voice tools…');
    await expect(toast(page)).toHaveText(
      'Couldn\'t start the installer: "Install Voice Changer.sh" is missing from the app\'s folder. Reinstalling Wavelorn puts it back.',
    );

    await chooseFromMenubar(page, 'Help', 'Install stem separation…');
    await expect(toast(page)).toHaveText(
      'The installer opened in its own window. When it says it\'s done, come back and click "Check again" (or reopen the tool).',
    );
    await expect.poll(() => fs.existsSync(path.join(setup.root, 'ran'))).toBe(true);
    expect(fs.readFileSync(path.join(setup.root, 'ran'), 'utf8')).toBe(`-e\n/bin/sh\n${installer}\n`);
  });
});
