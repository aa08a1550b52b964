// The project dialogs answered without a person: Cancel, "Open without them" and "Discard it"
// unless a test gives answers of its own.
import { provideProjectDialogs, type ProjectDialogs } from '../projectDialogs';

export function provideDialogAnswers(answers: Partial<ProjectDialogs> = {}): () => void {
  return provideProjectDialogs({
    askSaveChanges: async () => 'cancel',
    askMedia: async () => 'cancel',
    askReplace: async () => 'cancel',
    locateMissing: async () => {},
    askRecover: async () => 'discard',
    ...answers,
  });
}
