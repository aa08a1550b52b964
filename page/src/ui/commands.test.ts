import { afterEach, describe, expect, it } from 'vitest';

import { addCommand, commandForKey, groupCommands, type Command } from './commands';
import { SEPARATOR, type MenuEntry } from './menu';
import { menuHasCommands, sectionEntries } from './menuEntries';
import type { BarMenu } from './menuLayout';

const removers: Array<() => void> = [];
function add(command: Partial<Command> & { id: string }): void {
  removers.push(addCommand({ label: command.id, run: () => {}, ...command }));
}
afterEach(() => {
  while (removers.length) removers.pop()!();
});

function labels(entries: readonly MenuEntry[]): string[] {
  return entries.map((entry) => (entry === SEPARATOR ? '—' : entry.label + (entry.disabled ? ' (off)' : '')));
}

describe('the registry', () => {
  it('refuses a second command of one id, and a key another command of its context has', () => {
    add({ id: 't.one', keys: ['Ctrl+K'] });
    expect(() => addCommand({ id: 't.one', label: 'again', run: () => {} })).toThrow(/exists already/);
    expect(() => addCommand({ id: 't.two', label: 'two', keys: ['Ctrl+K'], run: () => {} })).toThrow(/t\.one/);
    // The same key means something else where another step of the key handling reads it.
    add({ id: 't.three', keys: ['Ctrl+K'], context: 'anywhere' });
    expect(commandForKey('editor', ['Ctrl+K'])?.id).toBe('t.one');
    expect(commandForKey('anywhere', ['Ctrl+K'])?.id).toBe('t.three');
  });

  it("finds the most specific of a press's names, so Shift counts only where a Shift form exists", () => {
    add({ id: 't.plain', keys: ['K'] });
    add({ id: 't.shifted', keys: ['Shift+J'] });
    expect(commandForKey('editor', ['Shift+K', 'K'])?.id).toBe('t.plain');
    expect(commandForKey('editor', ['Shift+J', 'J'])?.id).toBe('t.shifted');
    expect(commandForKey('editor', ['J'])).toBeUndefined();
  });

  it('lists a group in the order added, except where a command asks to stand before another', () => {
    add({ id: 't.loop', place: [{ group: 'play.options' }] });
    add({ id: 't.metronome', place: [{ group: 'play.options' }] });
    add({ id: 't.record', place: [{ group: 'play.options', before: 't.loop' }] });
    expect(groupCommands('play.options').map((c) => c.id)).toEqual(['t.record', 't.loop', 't.metronome']);
  });
});

describe('menus made of groups', () => {
  let clip = false;
  const menu: BarMenu = {
    id: 'test',
    label: 'Test',
    sections: [
      { groups: ['vocal.clean', 'vocal.tune'], needs: () => clip, otherwise: 'Select a clip first' },
      { groups: ['vocal.voices'], needs: () => clip },
      { groups: ['ai.tools'] },
    ],
  };

  it('has an entry only once some command is placed in it', () => {
    expect(menuHasCommands(menu)).toBe(false);
    add({ id: 't.ai', place: [{ group: 'ai.tools' }] });
    expect(menuHasCommands(menu)).toBe(true);
  });

  it('puts separators only between sections that show something', () => {
    add({ id: 't.clean', place: [{ group: 'vocal.clean' }] });
    add({ id: 't.tune', place: [{ group: 'vocal.tune' }] });
    add({ id: 't.hidden', place: [{ group: 'vocal.voices' }], shown: () => false });
    add({ id: 't.ai', place: [{ group: 'ai.tools' }] });
    clip = true;
    expect(labels(sectionEntries(menu.sections))).toEqual(['t.clean', 't.tune', '—', 't.ai']);
    clip = false;
    expect(labels(sectionEntries(menu.sections))).toEqual(['Select a clip first (off)', '—', 't.ai']);
  });

  it('shows no hint for a section none of whose groups has commands', () => {
    add({ id: 't.ai', place: [{ group: 'ai.tools' }] });
    clip = false;
    expect(labels(sectionEntries(menu.sections))).toEqual(['t.ai']);
  });
});
