// Starts the real host in browser mode for a test file, and stops it afterwards.
import { test as base } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

export interface ServedHost {
  /** The one-time address the host printed, key in the fragment. */
  readonly url: string;
  /** http://127.0.0.1:PORT */
  readonly origin: string;
  readonly key: string;
  readonly process: ChildProcess;
}

const binary = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'wavelorn');

// `program` may be a copy of the program in a folder of its own, with test files beside it.
export async function startHost(
  args: string[] = [],
  env: NodeJS.ProcessEnv = {},
  program: string = binary,
): Promise<ServedHost> {
  const child = spawn(program, ['--serve', ...args], {
    env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '', ...env },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const firstLine = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`wavelorn --serve ended with ${code} before printing its address`)));
  });
  const match = /^(http:\/\/127\.0\.0\.1:\d+)\/#key=([0-9a-f]{32})$/.exec(firstLine);
  if (!match) throw new Error(`Unexpected first line from wavelorn --serve: ${firstLine}`);
  return { url: firstLine, origin: match[1]!, key: match[2]!, process: child };
}

/** Ends the host and waits until it has, so nothing it still writes races the test's clean-up. */
export async function stopHost(host: ServedHost): Promise<void> {
  const child = host.process;
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await exited;
}

export const test = base.extend<object, { host: ServedHost }>({
  host: [
    async ({}, use) => {
      const host = await startHost();
      await use(host);
      host.process.kill('SIGTERM');
    },
    { scope: 'worker' },
  ],
});

/** A home folder made for a group of tests: its environment and the answers to its dialogs. */
export interface TestHome {
  readonly root: string;
  readonly env: NodeJS.ProcessEnv;
  /** The file of dialog answers (`--test-dialogs`). */
  readonly script: string;
}

/**
 * For the tests of one describe block: a home made by `make` and a host serving it, both made
 * before the first test; the host is ended and the home removed after the last.
 */
export function serveHome<H extends TestHome>(make: () => H): { readonly home: H; readonly host: ServedHost } {
  const served = {} as { home: H; host: ServedHost };
  base.beforeAll(async () => {
    served.home = make();
    served.host = await startHost(['--test-dialogs', served.home.script], served.home.env);
  });
  base.afterAll(async () => {
    await stopHost(served.host);
    fs.rmSync(served.home.root, { recursive: true, force: true });
  });
  return served;
}

export { expect } from '@playwright/test';
