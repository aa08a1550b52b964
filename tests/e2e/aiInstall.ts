// The AI tools installed for a test: a copy of the program with the fake tools beside it (they
// speak the real tools' protocols; their results are copies of what they were sent), a home with
// both add-ons and a voice model, and the host serving that copy in browser mode.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startHost, stopHost, test, type ServedHost } from './host';
import { copyProgram } from './programCopy';
import { homeEnv } from './testHome';

const fixtures = path.resolve('tests/fixtures/python_tools');
const SCRIPTS = ['separate.py', 'voice.py', 'autotune.py', 'harmony.py', 'notes.py', 'vocalfix.py', 'fake_tool.py'];

/** How the fake tools answer: at once, holding each run until released, or with an error text. */
export type Behaviour = 'ok' | 'wait' | 'error-text';

export interface Install {
  readonly root: string;
  readonly log: string;
  /** While this file is missing, the fake tools hold their runs. */
  readonly release: string;
  /** The analysis the notes tool answers "--analyze" with (JSON), once the test writes it. */
  readonly notes: string;
  /** While this file exists, the notes tool fails to re-sing. */
  readonly refuseNotes: string;
  readonly host: ServedHost;
}

/** A program folder with the fake tools beside the program, a home with both add-ons and a voice model. */
export async function install(behaviour: Behaviour, addons = true): Promise<Install> {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-ai-e2e-'));
  const programFolder = path.join(root, 'program');
  const program = copyProgram(programFolder);
  for (const script of SCRIPTS) fs.copyFileSync(path.join(fixtures, script), path.join(programFolder, script));
  for (const venv of addons ? ['venv', 'voice-venv'] : []) {
    const bin = path.join(root, '.local/share/Kalvoren', venv, 'bin');
    fs.mkdirSync(bin, { recursive: true });
    fs.symlinkSync('/usr/bin/python3', path.join(bin, 'python'));
  }
  const model = path.join(root, 'Music/Kalvoren Voices/anna');
  fs.mkdirSync(model, { recursive: true });
  fs.writeFileSync(path.join(model, 'anna.pth'), 'weights');
  const log = path.join(root, 'tools.log');
  const release = path.join(root, 'release');
  const notes = path.join(root, 'notes.json');
  const refuseNotes = path.join(root, 'refuse-notes');
  const env = {
    ...homeEnv(root),
    FAKE_TOOL_LOG: log,
    FAKE_RELEASE: release,
    FAKE_SEPARATE: behaviour,
    FAKE_VOICE: behaviour,
    FAKE_NOTES: notes,
    FAKE_NOTES_REFUSE: refuseNotes,
  };
  return { root, log, release, notes, refuseNotes, host: await startHost([], env, program) };
}

/** For the tests of one describe block: the install and its host, made before the first test, ended after the last. */
export function installed(behaviour: Behaviour, addons = true): { readonly setup: Install } {
  const served = {} as { setup: Install };
  test.beforeAll(async () => {
    served.setup = await install(behaviour, addons);
  });
  test.afterAll(async () => {
    await stopHost(served.setup.host);
    fs.rmSync(served.setup.root, { recursive: true, force: true });
  });
  return served;
}

/** The tools started so far: script and arguments. */
export function toolStarts(setup: Install, script: string): string[][] {
  if (!fs.existsSync(setup.log)) return [];
  return fs
    .readFileSync(setup.log, 'utf8')
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line) as { script: string; args: string[] })
    .filter((entry) => path.basename(entry.script) === script && !entry.args.includes('--check'))
    .map((entry) => entry.args);
}
