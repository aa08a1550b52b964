// Loads page source modules into a page that the host serves, for tests that call the page's
// services directly: the modules are bundled here and run as a classic script that leaves their
// exports on `globalThis[name]`.
import type { Page } from '@playwright/test';
import * as esbuild from 'esbuild';
import path from 'node:path';

const root = path.resolve(import.meta.dirname, '../..');

export async function loadPageModules(page: Page, name: string, modules: string[]): Promise<void> {
  const result = await esbuild.build({
    stdin: {
      contents: modules.map((module) => `export * from ${JSON.stringify(`./${module}`)};`).join('\n'),
      resolveDir: root,
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'iife',
    globalName: name,
    target: 'chrome120',
    logLevel: 'warning',
  });
  await page.addScriptTag({ content: result.outputFiles[0]!.text });
}

// The page's entries that other entries import at run time (page/build.mjs): a bundle that uses
// them imports the served ones, so it shares the page's bridge, analysis module and MP3 encoder.
const servedEntries: Record<string, string> = {
  [path.join(root, 'page/desktop.ts')]: '/desktop.js',
  [path.join(root, 'page/src/audio/dsp.ts')]: '/dsp.js',
  [path.join(root, 'page/src/audio/mp3.ts')]: '/mp3.js',
};

/**
 * Like loadPageModules, for modules that reach the page's shared entries (the bridge, and the
 * analysis module, which loads its WebAssembly at the top level and so cannot run in a classic
 * script). The bundle runs as an ES module script in the page; its workers resolve against the
 * page's address, where the host serves them.
 */
export async function loadPageModulesWithEntries(page: Page, name: string, modules: string[]): Promise<void> {
  const result = await esbuild.build({
    stdin: {
      contents: [
        ...modules.map((module, i) => `import * as m${i} from ${JSON.stringify(`./${module}`)};`),
        `globalThis[${JSON.stringify(name)}] = Object.assign({}, ${modules.map((_, i) => `m${i}`).join(', ')});`,
      ].join('\n'),
      resolveDir: root,
      loader: 'ts',
    },
    bundle: true,
    write: false,
    format: 'esm',
    target: 'chrome120',
    logLevel: 'warning',
    plugins: [
      {
        name: 'served-entries',
        setup(build) {
          build.onResolve({ filter: /^\./ }, (args) => {
            const resolved = path.resolve(args.resolveDir, args.path);
            const served = servedEntries[resolved] ?? servedEntries[`${resolved}.ts`];
            return served ? { path: served, external: true } : undefined;
          });
        },
      },
    ],
  });
  await page.addScriptTag({ type: 'module', content: result.outputFiles[0]!.text });
  await page.waitForFunction((global) => global in globalThis, name);
}

/** The modules that show a loaded copy's messages on the page (see `showMessagesOfCopy`). */
export const MESSAGE_MODULES = ['page/src/model/messages', 'page/src/ui/status', 'page/src/ui/toast'];
export type MessageModules = typeof import('../../page/src/model/messages') &
  typeof import('../../page/src/ui/status') &
  typeof import('../../page/src/ui/toast');

/**
 * A loaded copy of the modules says its messages through its own channel, which the page's own
 * displays do not hear: connect the copy's displays (it must include MESSAGE_MODULES).
 */
export async function showMessagesOfCopy(page: Page, name: string): Promise<void> {
  await page.evaluate((global) => {
    const copy = (globalThis as unknown as Record<string, MessageModules>)[global]!;
    copy.showMessagesOn({ toast: copy.showToast, status: copy.showStatus });
  }, name);
}
