// Where LAME is loaded from, decided by the first MP3 encode and kept for the rest of the run:
// the build shipped beside the program when the host delivers it (so that a user can swap in
// another build of the library), else the one built into the page.

import { desktop } from '../../desktop';
import type { LameLocation } from './lameEncoder';

// CONTRACT: the file name of the page's lame entry (page/build.mjs, CMakeLists.txt) and of the
// LAME row of the host's shipped texts (src/files/shipped_texts.h).
export const LAME_FILE = 'lame.js';

let decided: Promise<LameLocation> | null = null;

export function lameLocation(): Promise<LameLocation> {
  decided ??= decide();
  return decided;
}

async function decide(): Promise<LameLocation> {
  // Any failure (no such file beside the program, unreadable, no host) leaves the built-in one.
  const shipped = await desktop?.resourceText(LAME_FILE).catch(() => null);
  if (typeof shipped === 'string') {
    // An address the worker can load it from too; kept for the run.
    const url = URL.createObjectURL(new Blob([shipped], { type: 'text/javascript' }));
    return { url, name: `The LAME build beside the program (${LAME_FILE})` };
  }
  return { url: new URL(`./${LAME_FILE}`, import.meta.url).href, name: 'The built-in LAME' };
}
