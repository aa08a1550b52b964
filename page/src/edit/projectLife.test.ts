import { beforeEach, describe, expect, it, vi } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { encodeProject } from '../model/projectFile';
import { recentProjects } from '../model/recentProjects';
import { session, setDirty } from '../model/session';
import { okToLeave, openProjectPath, projectFlow } from './projectLife';
import type { SaveChangesAnswer } from './projectDialogs';
import { provideDialogAnswers } from './testing/dialogAnswers';
import { fakeDesktop } from './testing/fakeDesktop';

vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

memoryStorageForEachTest();

beforeEach(() => {
  fakeDesktop.reset();
  replaceState(newProjectState());
  resetEditor();
  session.projectHandle = null;
});

describe('leaving a project', () => {
  const cases: Array<[SaveChangesAnswer, string | null, boolean]> = [
    ['save', '/sets/Set.kalvoren', true],
    // Save, then the file dialog cancelled: the project stays.
    ['save', null, false],
    ['discard', null, true],
    ['cancel', null, false],
  ];

  it.each(cases)('with unsaved changes, answered %s (picked %s), is %s', async (answer, picked, ok) => {
    setDirty(true);
    if (answer === 'save') fakeDesktop.picks.push({ dialog: 'pick_save_path', answer: picked });
    const asked: string[] = [];
    provideDialogAnswers({
      askSaveChanges: async (before) => {
        asked.push(before);
        return answer;
      },
    });
    expect(await okToLeave('closing')).toBe(ok);
    expect(asked).toEqual(['closing']);
    expect(session.unsaved).toBe(answer === 'save' ? !ok : true);
  });

  it('asks nothing without unsaved changes', async () => {
    setDirty(false);
    provideDialogAnswers({ askSaveChanges: () => Promise.reject(new Error('asked')) });
    expect(await okToLeave('closing')).toBe(true);
  });
});

describe('opening a project file', () => {
  it.each([
    ['a document of another program', { app: 'Other', project: {} }],
    ['a document without a project', { app: 'Kalvoren' }],
    ['no file at all', null],
  ])('says "not a project" for %s and changes nothing', async (_, document) => {
    if (document) fakeDesktop.files.set('/sets/Set.kalvoren', { bytes: await encodeProject(document), modified: 1 });
    state.tracks = [makeTrack()];
    const toasts: string[] = [];
    const stop = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
    expect(await openProjectPath('/sets/Set.kalvoren')).toBe(false);
    stop();
    expect(toasts).toEqual(['That file is not a Wavelorn project']);
    expect([state.tracks.length, editor.projectName, recentProjects()]).toEqual([1, 'Untitled', []]);
  });
});

describe('project flows', () => {
  it('drop a request while one runs, and run a queued one after it', async () => {
    const order: string[] = [];
    let finish = () => {};
    const first = projectFlow(() => new Promise<string>((resolve) => (finish = () => resolve('first'))));
    const dropped = projectFlow(async () => order.push('dropped'));
    const queued = projectFlow(async () => order.push('queued'), { queue: true });
    expect(await dropped).toBeUndefined();
    order.push('first ends');
    finish();
    expect(await first).toBe('first');
    await queued;
    expect(order).toEqual(['first ends', 'queued']);
  });
});
