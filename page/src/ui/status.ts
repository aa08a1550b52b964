// The display of the status line in the toolbar: one part per long-running job, in the order the
// jobs first showed, joined by " · ". Every owner removes its part when done, also when it failed
// (parts are said through model/messages).

import type { StatusKey } from '../model/messages';

const parts = new Map<StatusKey, string>();

/** Sets a part, replacing its text in place; an empty text removes it. */
export function showStatus(key: StatusKey, text: string): void {
  if (text) parts.set(key, text);
  else parts.delete(key);
  const line = document.getElementById('status');
  if (!line) return;
  line.textContent = [...parts.values()].join(' · ');
  // The line is cut with an ellipsis when long; the whole text stays readable on hover.
  line.title = line.textContent;
}
