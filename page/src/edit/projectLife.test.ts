import { beforeEach, describe, expect, it, vi } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { resetEditor } from '../model/editor';
import { newProjectState, replaceState } from '../model/project';
import { session, setDirty } from '../model/session';
import { okToLeave, projectFlow } from './projectLife';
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
