// Where a song lies on disk: showing it in the desktop's file manager, and copying its path.

import { desktop } from '../../desktop';
import { toast } from '../model/messages';
import { diskPathOf } from '../model/projectData';
import type { Source } from '../model/source';

const NOT_ON_DISK = "This audio isn't saved as a file on disk";

/**
 * The song's file on disk: the file it was read from (a library folder's song), where the program
 * saved it, or where a project found it; null for none (a dropped file has no path).
 */
export function fileLocation(src: Source): string | null {
  return diskPathOf(src) || null;
}

export async function showInFolder(src: Source): Promise<void> {
  const path = fileLocation(src);
  if (!path) return toast(NOT_ON_DISK);
  if (!desktop) return toast('Folders can only be shown in the desktop program');
  try {
    await desktop.revealInFolder(path);
  } catch (error) {
    toast(error instanceof Error ? error.message : String(error));
  }
}

/**
 * Puts the song's path on the clipboard. A web view without a clipboard, or one that refuses
 * (no permission, no click to allow it), shows the path as the message instead, to copy by hand.
 */
export async function copyFileLocation(src: Source): Promise<void> {
  const path = fileLocation(src);
  if (!path) return toast(NOT_ON_DISK);
  try {
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(path);
    toast(`Copied: ${path}`);
  } catch {
    toast(path);
  }
}
