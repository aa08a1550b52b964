// Installing and removing the AI add-ons from the page, through the real host in browser mode:
// a home and a program folder of the test's own, the removal question answered by the scripted
// dialogs (or, with no display for the host's dialogs, by the browser), and a fake terminal
// program that records the installer it was asked to run.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, test, type ServedHost } from './host';
import { loadPageModules, MESSAGE_MODULES, showMessagesOfCopy } from './pageModules';
import { copyProgram } from './programCopy';
import { homeEnv } from './testHome';

type AddonTools = typeof import('../../page/src/tools/addons');
declare global {
  var addonTools: AddonTools;
}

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

const toast = (page: import('@playwright/test').Page) => page.locator('#toast');

test.describe('the AI add-ons', () => {
  let setup: Setup;
  let host: ServedHost | undefined;

  test.afterEach(() => {
    host?.process.kill('SIGTERM');
    host = undefined;
    fs.rmSync(setup.root, { recursive: true, force: true });
  });

  async function open(page: import('@playwright/test').Page, args: string[]): Promise<void> {
    host = await startHost(args, setup.env, setup.program);
    await page.goto(host.url);
    await expect(page.locator('#projName')).toHaveText('Untitled');
    await loadPageModules(page, 'addonTools', ['page/src/tools/addons', ...MESSAGE_MODULES]);
    await showMessagesOfCopy(page, 'addonTools');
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

    await page.evaluate(() => addonTools.removeAddons());
    expect(fs.readdirSync(setup.addon).sort()).toEqual(['notes.txt', 'stems-index.json', 'venv', 'voice-venv']);
    await expect(toast(page)).toBeHidden();

    await page.evaluate(() => addonTools.removeAddons());
    await expect(toast(page)).toHaveText('AI add-ons removed: 1.5 GB freed');
    expect(fs.readdirSync(setup.addon)).toEqual(['notes.txt']);

    await page.evaluate(() => addonTools.removeAddons());
    await expect(toast(page)).toHaveText("The AI add-ons weren't installed, so there was nothing to remove");

    const asked = fs
      .readFileSync(`${setup.script}.shown`, 'utf8')
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line) as { dialog: string; message: string });
    expect(asked).toHaveLength(3);
    expect(asked[0]).toEqual({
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
    await page.evaluate(() => addonTools.removeAddons());
    expect(fs.existsSync(path.join(setup.addon, 'venv'))).toBe(true);
    await page.evaluate(() => addonTools.removeAddons());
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

    await page.evaluate(() => addonTools.installAddon('voice'));
    await expect(toast(page)).toHaveText(
      'Couldn\'t start the installer: "Install Voice Changer.sh" is missing from the app\'s folder. Reinstalling Wavelorn puts it back.',
    );

    // The offer in a tool dialog: the reason, then Install and Check again.
    const rechecked = await page.evaluate(() => {
      const info = document.body.appendChild(document.createElement('div'));
      info.id = 'offer';
      let count = 0;
      addonTools.offerAddon(info, { reason: 'Stem separation is an add-on…', installable: 'stems' }, () => count++);
      (info.querySelectorAll('button')[1] as HTMLButtonElement).click();
      return count;
    });
    expect(rechecked).toBe(1);
    await expect(page.locator('#offer')).toContainText('Stem separation is an add-on…');
    await expect(page.locator('#offer button')).toHaveText(['Install', 'Check again']);
    await page.locator('#offer button', { hasText: 'Install' }).click();
    await expect(toast(page)).toHaveText(
      'The installer opened in its own window. When it says it\'s done, come back and click "Check again" (or reopen the tool).',
    );
    await expect.poll(() => fs.existsSync(path.join(setup.root, 'ran'))).toBe(true);
    expect(fs.readFileSync(path.join(setup.root, 'ran'), 'utf8')).toBe(`-e\n/bin/sh\n${installer}\n`);
  });
});
