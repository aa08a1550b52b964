import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { autosave, clearAutosave, readAutosaveAtStart } from '../model/autosave';
import { resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { setDirty } from '../model/session';
import type { RecoverAnswer } from './projectDialogs';
import { offerRecovery, recoveryText } from './recovery';
import { provideDialogAnswers } from './testing/dialogAnswers';

vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

const storage = memoryStorageForEachTest();
let toasts: string[];
let stopMessages: () => void;
let answer: RecoverAnswer;

const record = (data: unknown) =>
  JSON.stringify({ at: new Date(2030, 0, 2, 9, 5).getTime(), name: 'Set', path: null, data });
const PROJECT = { app: 'Kalvoren', project: { tracks: [{ id: 't1' }] } };

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  toasts = [];
  stopMessages = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
  provideDialogAnswers({
    askRecover: async () => answer,
  });
});

afterEach(() => {
  stopMessages();
});

describe('recovery at start', () => {
  it('names the project, its clips and the local time of the record', () => {
    const at = new Date(2030, 0, 2, 9, 5).getTime();
    const text = (clips: unknown) => recoveryText({ at, name: 'Set', path: null, data: { project: { clips } } });
    const date = new Date(at).toLocaleDateString(undefined, { dateStyle: 'short' });
    expect(text([{}])).toBe(
      `Wavelorn didn't close properly last time. There are unsaved changes to “Set” (1 clip) from ${date} 9:05.`,
    );
    expect(text([{}, {}])).toContain('(2 clips)');
    expect(text('damaged')).toContain('(0 clips)');
  });

  it('keeps the record through the start until the question is answered, then deletes it on "Discard it"', async () => {
    storage().setItem('kalvoren:autosave', record(PROJECT));
    readAutosaveAtStart();
    // The start marks the project saved, and the timer fires, before the question is answered.
    setDirty(false);
    clearAutosave();
    state.tracks = [makeTrack()];
    setDirty(true);
    autosave();
    expect(storage().getItem('kalvoren:autosave')).toBe(record(PROJECT));

    answer = 'discard';
    await offerRecovery();
    expect(storage().getItem('kalvoren:autosave')).toBeNull();
  });

  it('keeps the record and says why when it cannot be loaded', async () => {
    storage().setItem('kalvoren:autosave', record({ app: 'Other', project: {} }));
    readAutosaveAtStart();
    answer = 'recover';
    await offerRecovery();
    expect(toasts).toEqual(['Could not recover: That file is not a Wavelorn project']);
    expect(storage().getItem('kalvoren:autosave')).not.toBeNull();
  });
});
