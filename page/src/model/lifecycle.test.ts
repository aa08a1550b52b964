import { afterEach, describe, expect, it, vi } from 'vitest';

import { afterEdit, onAfterEdit, onStart, startEditor } from './lifecycle';

const disposers: Array<() => void> = [];
afterEach(() => disposers.splice(0).forEach((dispose) => dispose()));

describe('afterEdit', () => {
  it('runs its steps in their fixed order, whatever order they were registered in', () => {
    const ran: string[] = [];
    disposers.push(
      onAfterEdit('playback', () => ran.push('playback')),
      onAfterEdit('redraw', () => ran.push('redraw')),
      onAfterEdit('scrollExtent', () => ran.push('scroll')),
      onAfterEdit('emptyHint', () => ran.push('hint')),
      onAfterEdit('redraw', () => ran.push('redraw 2')),
    );
    afterEdit();
    expect(ran).toEqual(['scroll', 'hint', 'redraw', 'redraw 2', 'playback']);
  });

  it('keeps going past a failing step, and forgets removed hooks', () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const ran: string[] = [];
    const remove = onAfterEdit('libraryRows', () => ran.push('library'));
    disposers.push(
      onAfterEdit('propertiesPanel', () => {
        throw new Error('broken panel');
      }),
      onAfterEdit('redraw', () => ran.push('redraw')),
    );
    remove();
    afterEdit();
    expect(ran).toEqual(['redraw']);
    expect(quiet).toHaveBeenCalledOnce();
    quiet.mockRestore();
  });
});

describe('startEditor', () => {
  it('waits for each step before the next, so the startup file comes after the recovery question', async () => {
    const ran: string[] = [];
    let answer!: () => void;
    disposers.push(
      onStart('startupFile', () => void ran.push('startup file')),
      onStart('recover', () =>
        new Promise<void>((resolve) => (answer = resolve)).then(() => void ran.push('recovered')),
      ),
      onStart('setUp', () => void ran.push('set up')),
      onStart('firstDraw', () => void ran.push('drawn')),
      onStart('session', () => void ran.push('session')),
    );
    const started = startEditor();
    await vi.waitFor(() => expect(ran).toEqual(['set up', 'session', 'drawn']));
    answer();
    await started;
    expect(ran).toEqual(['set up', 'session', 'drawn', 'recovered', 'startup file']);
  });
});
