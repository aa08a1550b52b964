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
