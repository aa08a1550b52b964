// The project's name and unsaved mark in the window title (which the desktop window shows) and in
// the top bar.

import { editor } from '../model/editor';
import { session } from '../model/session';

export function showProjectTitle(): void {
  const name = editor.projectName;
  document.title = `${session.unsaved ? '• ' : ''}${name} — Wavelorn`;
  const label = document.getElementById('projName');
  if (!label) return;
  label.textContent = session.unsaved ? `${name} •` : name;
  label.title = session.unsaved ? 'Unsaved changes (Ctrl+S to save)' : 'Saved';
}
