// The project's buttons in the top bar (New, Open with its recent list, Save, Save as…) and the
// keys that work everywhere: Ctrl+S saves (with Shift: save as), Ctrl+O opens.

import { newProject, openProject, projectFlow } from '../edit/projectLife';
import { saveProject } from '../edit/saveProject';
import { openRecentMenu } from './recentMenu';

function onClick(id: string, run: (event: MouseEvent, button: HTMLElement) => void): void {
  const button = document.getElementById(id);
  button?.addEventListener('click', (event) => run(event, button));
}

function onProjectKey(event: KeyboardEvent): void {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  if (key === 's') {
    event.preventDefault();
    void projectFlow(() => saveProject(event.shiftKey));
  } else if (key === 'o' && !event.shiftKey) {
    event.preventDefault();
    void projectFlow(openProject);
  }
}

export function setUpProjectControls(): void {
  onClick('btnNew', () => void projectFlow(newProject));
  onClick('btnOpen', () => void projectFlow(openProject));
  onClick('btnRecent', (_, button) => void openRecentMenu(button.getBoundingClientRect()));
  onClick('btnSave', (event) => void projectFlow(() => saveProject(event.shiftKey)));
  onClick('btnSaveAs', () => void projectFlow(() => saveProject(true)));
  addEventListener('keydown', onProjectKey);
}
