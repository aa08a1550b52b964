// The page's source and library modules, loaded into a served page as `globalThis.sources`, for
// the browser tests and the page measurements of the audio sources.
import type { Page } from '@playwright/test';

import { loadPageModulesWithEntries, MESSAGE_MODULES, showMessagesOfCopy, type MessageModules } from './pageModules';

type Sources = typeof import('../../page/src/audio/libraryFolders') &
  typeof import('../../page/src/audio/library') &
  typeof import('../../page/src/model/editor') &
  MessageModules;
declare global {
  var sources: Sources;
}

export async function loadSourceModules(page: Page): Promise<void> {
  await loadPageModulesWithEntries(page, 'sources', [
    'page/src/audio/libraryFolders',
    'page/src/audio/library',
    'page/src/model/editor',
    ...MESSAGE_MODULES,
  ]);
  await showMessagesOfCopy(page, 'sources');
}
