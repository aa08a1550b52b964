// The yes/no question: the host's message box. In a browser on a machine without a display the
// host has nowhere to show it, so the browser asks instead.

import { desktop } from '../../desktop';

/** True only for OK. Without the host, the browser's own question. */
export async function askQuestion(message: string): Promise<boolean> {
  if (!desktop) return confirm(message);
  try {
    return await desktop.question(message);
  } catch (error) {
    if (desktop.mode === 'browser') return confirm(message);
    throw error;
  }
}
