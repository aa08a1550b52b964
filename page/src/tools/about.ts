// The About box: the program's version, its licence and the notices of the parts it ships, as
// text; and the donation link, opened by the host from its own table.

import { desktop } from '../../desktop';
import { toast } from '../model/messages';
import { addCommand } from '../ui/commands';
import { showDialog } from '../ui/dialog';
import { el } from '../ui/dom';
import { messageOf } from './addons';

export const ABOUT_TEXTS = ['LICENSE.txt', 'THIRD-PARTY-NOTICES.txt'] as const;
const NEEDS_DESKTOP = 'This works in the Wavelorn desktop program';

/** The box's text, made when first shown. */
let text: HTMLPreElement | null = null;

/** Shows a shipped text (the licence or the notices) in the About box. */
export async function showAboutText(name: string): Promise<void> {
  if (!desktop || !text) return;
  const shown = text;
  try {
    shown.textContent = await desktop.resourceText(name);
  } catch (error) {
    shown.textContent = messageOf(error);
  }
}

export async function openAbout(): Promise<void> {
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return;
  }
  const version = el('p', { text: 'Wavelorn' });
  text = el('pre', { className: 'about-text' });
  const body = el('div', {}, version, text);
  const shown = showDialog<'close'>({
    id: 'aboutDlg',
    title: 'About Wavelorn',
    body: () => body,
    escape: 'close',
    buttons: [
      { id: 'aboutLicence', label: 'Licence', run: () => showAboutText('LICENSE.txt') },
      { id: 'aboutNotices', label: 'Notices', run: () => showAboutText('THIRD-PARTY-NOTICES.txt') },
      { id: 'aboutClose', label: 'Close', answer: 'close', focus: true },
    ],
  });
  try {
    version.textContent = `Wavelorn ${await desktop.appVersion()}`;
  } catch (error) {
    version.textContent = `Wavelorn (${messageOf(error)})`;
  }
  await shown;
}

export async function openDonate(): Promise<void> {
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return;
  }
  try {
    await desktop.openLink('donate');
  } catch (error) {
    toast(messageOf(error));
  }
}

export function addAboutCommands(): void {
  addCommand({
    id: 'help.donate',
    label: 'Donate (PayPal)…',
    place: [{ group: 'help.about' }],
    run: () => void openDonate(),
  });
  addCommand({
    id: 'help.about',
    label: 'About Wavelorn…',
    place: [{ group: 'help.about' }],
    run: () => void openAbout(),
  });
}
