// A host of the test's own, in a home of its own, whose file and folder pickers answer from a
// script: real files, no person at the dialogs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startHost, stopHost, type ServedHost } from './host';
import { homeEnv } from './testHome';

export interface Home {
  readonly root: string;
  readonly host: ServedHost;
  /** The pickers the host was asked to show, in order. */
  shown(): Array<Record<string, unknown>>;
}

const homes: Home[] = [];

/**
 * Starts a host whose pickers answer `picks` in order (a path, or null for Cancel); `prepare`
 * makes its files first. `name` tells whose temporary folder it is.
 */
export async function startHome(
  name: string,
  picks: (root: string) => Array<[string, string | null]>,
  prepare?: (root: string) => void,
): Promise<Home> {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `wavelorn-${name}-e2e-`));
  prepare?.(root);
  const script = path.join(root, 'dialogs.json');
  fs.writeFileSync(script, JSON.stringify(picks(root).map(([dialog, answer]) => ({ dialog, answer }))));
  const host = await startHost(['--test-dialogs', script], homeEnv(root));
  const home: Home = {
    root,
    host,
    shown: () =>
      fs.existsSync(`${script}.shown`)
        ? fs
            .readFileSync(`${script}.shown`, 'utf8')
            .trim()
            .split('\n')
            .map((line) => JSON.parse(line) as Record<string, unknown>)
        : [],
  };
  homes.push(home);
  return home;
}

/** Ends every host started so far and removes its home; for `afterEach`. */
export async function stopHomes(): Promise<void> {
  for (const home of homes.splice(0)) {
    await stopHost(home.host);
    fs.rmSync(home.root, { recursive: true, force: true });
  }
}
