// The File menu's commands and the project's buttons in the top bar (New, Open with its recent
// list, Save, Save as…). Ctrl+S and Ctrl+O work everywhere, in text boxes and dialogs too; while
// a project flow runs (a question is open, a save or an open is under way) they do nothing.

import { addCommand } from './commands';
import { menubarRect } from './menubar';
import { openRecentMenu } from './recentMenu';
import { newProject, openProject, projectFlow } from '../edit/projectLife';
import { saveProject } from '../edit/saveProject';

const PROJECT = 'tbProject';

const save = (saveAs: boolean) => void projectFlow(() => saveProject(saveAs));

export function addFileCommands(): void {
  addCommand({
    id: 'file.new',
    label: 'New project',
    place: [{ group: 'file.project' }, { button: { row: PROJECT, id: 'btnNew', text: 'New', tip: 'New project' } }],
    run: () => void projectFlow(newProject),
  });
  addCommand({
    id: 'file.open',
    label: 'Open project…',
    keys: ['Ctrl+O'],
    context: 'anywhere',
    place: [
      { group: 'file.project' },
      { button: { row: PROJECT, id: 'btnOpen', text: 'Open', tip: 'Open a saved project (Ctrl+O)' } },
    ],
    run: () => void projectFlow(openProject),
  });
  addCommand({
    id: 'file.recent',
    label: 'Open recent…',
    place: [
      { group: 'file.project' },
      {
        button: {
          row: PROJECT,
          id: 'btnRecent',
          text: '▾',
          tip: 'Open recent: the last 10 projects you opened or saved',
          narrow: true,
          opensMenu: true,
        },
      },
    ],
    run: (how) => void openRecentMenu(how.anchor ?? menubarRect('file')),
  });
  addCommand({
    id: 'file.save',
    label: 'Save',
    keys: ['Ctrl+S'],
    context: 'anywhere',
    place: [
      { group: 'file.project' },
      { button: { row: PROJECT, id: 'btnSave', text: '💾 Save', tip: 'Save project (Ctrl+S)' } },
    ],
    // The button with Shift held saves as.
    run: (how) => save(how.shift === true),
  });
  addCommand({
    id: 'file.saveAs',
    label: 'Save as…',
    keys: ['Ctrl+Shift+S'],
    context: 'anywhere',
    place: [
      { group: 'file.project' },
      {
        button: {
          row: PROJECT,
          id: 'btnSaveAs',
          text: 'Save as…',
          tip: 'Save a copy under a new name or in another folder (Ctrl+Shift+S) — from then on you work in the new copy',
        },
      },
    ],
    run: () => save(true),
  });
}
