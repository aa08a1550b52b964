// Installing and removing the AI add-ons from the page: the offer in a tool dialog that finds its
// add-on missing, and the Help menu's install and remove items.

import { desktop, type AddonKind, type ToolStatus } from '../../desktop';
import { askQuestion } from '../ui/question';
import { toast } from '../model/messages';

const INSTALLER_OPENED =
  'The installer opened in its own window. When it says it\'s done, come back and click "Check again" (or reopen the tool).';
/** Long enough to read, and to find the installer's window meanwhile. */
const INSTALLER_OPENED_MS = 9000;
const REMOVE_QUESTION =
  'Remove the AI add-ons (stem separation and voice tools)?\n\n' +
  'This frees the space they use, usually 5–10 GB. Your projects, stems, recordings and voice models are kept. ' +
  'You can install the add-ons again any time from the Help menu.';
const BYTES_PER_GB = 1073741824;

/** The part of a tool's status answer that the offer reads. */
export type AddonStatus = Pick<ToolStatus<AddonKind>, 'reason' | 'installable'>;

export function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function button(label: string, onClick: () => void, primary = false): HTMLButtonElement {
  const el = document.createElement('button');
  el.type = 'button';
  el.textContent = label;
  if (primary) el.className = 'primary';
  el.addEventListener('click', onClick);
  return el;
}

/**
 * Shows why a tool is not available in its dialog's info area, and when its add-on can be
 * installed, the buttons to install it and to check again (`recheck` reopens the dialog).
 */
export function offerAddon(info: HTMLElement, status: AddonStatus, recheck: () => void): void {
  info.textContent = status.reason ?? '';
  const kind = status.installable;
  if (!desktop || !kind) return;
  const row = document.createElement('div');
  row.className = 'addon-offer';
  row.append(
    button('Install', () => void installAddon(kind), true),
    button('Check again', recheck),
  );
  info.append(row);
}

export async function installAddon(kind: AddonKind): Promise<void> {
  if (!desktop) {
    toast('Add-ons work in the desktop app');
    return;
  }
  try {
    await desktop.addons.install(kind);
    toast(INSTALLER_OPENED, INSTALLER_OPENED_MS);
  } catch (error) {
    toast(`Couldn't start the installer: ${messageOf(error)}`);
  }
}

export async function removeAddons(): Promise<void> {
  if (!desktop) {
    toast('Add-ons work in the desktop app');
    return;
  }
  try {
    if (!(await askQuestion(REMOVE_QUESTION))) return;
    toast('Removing the AI add-ons…');
    const freed = await desktop.addons.remove();
    toast(
      freed > 0
        ? `AI add-ons removed: ${(freed / BYTES_PER_GB).toFixed(1)} GB freed`
        : "The AI add-ons weren't installed, so there was nothing to remove",
    );
  } catch (error) {
    toast(messageOf(error));
  }
}
