// The project questions as panels in the page: save changes, songs with the project, replacing
// files, finding the project's audio, and recovering unsaved work.

import type {
  LocateSession,
  MediaAnswer,
  MediaQuestion,
  ProjectDialogs,
  RecoverAnswer,
  ReplaceAnswer,
  SaveChangesAnswer,
} from '../edit/projectDialogs';
import { editor } from '../model/editor';
import { showDialog } from './dialog';

export function askSaveChanges(before: string): Promise<SaveChangesAnswer> {
  return showDialog<SaveChangesAnswer>({
    id: 'saveDlg',
    title: `Save changes to “${editor.projectName}”?`,
    text: `You've made changes since this project was last saved. Save them before ${before}?`,
    buttons: [
      { label: 'Save', answer: 'save', focus: true },
      { label: "Don't Save", answer: 'discard' },
      { label: 'Cancel', answer: 'cancel' },
    ],
    escape: 'cancel',
  });
}

export function askMedia(question: MediaQuestion): Promise<MediaAnswer> {
  return showDialog<MediaAnswer>({
    id: 'mediaDlg',
    title: question.title,
    text: question.text,
    buttons: [
      { label: question.yes, answer: 'copy', focus: true },
      { label: question.no, answer: 'no' },
      { label: 'Cancel', answer: 'cancel' },
    ],
    escape: 'cancel',
  });
}

const SHOWN_NAMES = 4;

/** The name with " (1)" before its extension, as a kept copy would be named. */
function numbered(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (1)${name.slice(dot)}` : name;
}

export function replaceQuestion(names: readonly string[]): { title: string; text: string } {
  const several = names.length > 1;
  const first = names[0] ?? '';
  const more = names.length > SHOWN_NAMES ? ` and ${names.length - SHOWN_NAMES} more` : '';
  const listed = several ? `Already in the folder: ${names.slice(0, SHOWN_NAMES).join(', ')}${more}. ` : '';
  return {
    title: several ? `${names.length} of these files already exist` : `“${first}” already exists`,
    text:
      `${listed}Replace ${several ? 'them' : 'it'}, or keep both ` +
      `(the new ${several ? 'files get' : 'file gets'} a number added, like “${numbered(first)}”)?`,
  };
}

export function askReplace(names: readonly string[]): Promise<ReplaceAnswer> {
  return showDialog<ReplaceAnswer>({
    id: 'replaceDlg',
    ...replaceQuestion(names),
    buttons: [
      { label: 'Replace', answer: 'replace', focus: true },
      { label: 'Keep both', answer: 'keep' },
      { label: 'Cancel', answer: 'cancel' },
    ],
    escape: 'cancel',
  });
}

/** The lines of the locate dialog's list. */
export function missingLines(session: LocateSession): string[] {
  return session.missing().map(({ name, folder }) => (folder === null ? name : `${name} — was in “${folder}”`));
}

export async function locateMissing(session: LocateSession): Promise<void> {
  if (session.missing().length === 0) return;
  await showDialog<'closed'>({
    id: 'locateDlg',
    title: "Find the project's audio",
    text: "Projects don't store the songs themselves. These files haven't been found yet:",
    body: () => {
      const list = document.createElement('ul');
      list.className = 'dlg-list';
      for (const line of missingLines(session)) {
        const item = document.createElement('li');
        item.textContent = line;
        list.append(item);
      }
      return list;
    },
    buttons: [
      { label: 'Open without them', answer: 'closed' },
      { label: '📁 Find in a folder…', run: () => session.searchFolder(), focus: true },
    ],
    closeWhen: () => (session.missing().length === 0 ? 'closed' : undefined),
  });
}

export function askRecover(text: string): Promise<RecoverAnswer> {
  return showDialog<RecoverAnswer>({
    id: 'recoverDlg',
    title: 'Recover unsaved work?',
    text,
    buttons: [
      { label: 'Discard it', answer: 'discard' },
      { label: 'Recover', answer: 'recover', focus: true },
    ],
    keys: 'none',
  });
}

export const projectDialogs: ProjectDialogs = { askSaveChanges, askMedia, askReplace, locateMissing, askRecover };
