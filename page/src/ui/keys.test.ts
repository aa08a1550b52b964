import { describe, expect, it } from 'vitest';

import { keyHint, keyNames, type KeyPress } from './keys';

function press(key: string, mods: Partial<KeyPress> = {}, code = ''): KeyPress {
  return { key, code, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods };
}

describe('key names', () => {
  it.each<[string, KeyPress, string[]]>([
    ['a letter, whatever Caps Lock says', press('D', {}, 'KeyD'), ['D']],
    ['a letter with Shift (Caps Lock on too)', press('d', { shiftKey: true }, 'KeyD'), ['Shift+D', 'D']],
    ['Ctrl and a letter', press('s', { ctrlKey: true }, 'KeyS'), ['Ctrl+S']],
    ['Ctrl+Shift and a letter', press('S', { ctrlKey: true, shiftKey: true }, 'KeyS'), ['Ctrl+Shift+S', 'Ctrl+S']],
    ['Ctrl on a Cyrillic layout: the physical key', press('ы', { ctrlKey: true }, 'KeyS'), ['Ctrl+S']],
    ['Ctrl on a Greek layout, dead key', press('Dead', { ctrlKey: true }, 'KeyZ'), ['Ctrl+Z']],
    ['a Cyrillic letter without Ctrl stays itself', press('ы', {}, 'KeyS'), ['ы']],
    ['Ctrl on a Latin layout with keys elsewhere (QWERTZ)', press('z', { ctrlKey: true }, 'KeyY'), ['Ctrl+Z']],
    ['+ is Shift+=', press('+', { shiftKey: true }, 'Equal'), ['Shift+=', '=']],
    ['+ from the number pad, no Shift', press('+', {}, 'NumpadAdd'), ['Shift+=', '=']],
    ['Ctrl and +', press('+', { ctrlKey: true, shiftKey: true }, 'Equal'), ['Ctrl+Shift+=', 'Ctrl+=']],
    ['_ is Shift+-', press('_', { shiftKey: true }, 'Minus'), ['Shift+-', '-']],
    ['< is Shift+,', press('<', { shiftKey: true }, 'Comma'), ['Shift+,', ',']],
    ['} is Shift+]', press('}', { shiftKey: true }, 'BracketRight'), ['Shift+]', ']']],
    ['? keeps its own name', press('?', { shiftKey: true }, 'Slash'), ['Shift+?', '?']],
    ['space', press(' ', {}, 'Space'), ['Space']],
    ['arrows', press('ArrowLeft', { altKey: true }, 'ArrowLeft'), ['Alt+Left']],
    ['a digit', press('3', {}, 'Digit3'), ['3']],
    ['a digit with Shift keeps it', press('3', { shiftKey: true }, 'Digit3'), ['Shift+3']],
    ['a function key', press('F8', {}, 'F8'), ['F8']],
    ['Super on Linux is never ours', press('s', { metaKey: true }, 'KeyS'), []],
    ['a modifier alone', press('Control', { ctrlKey: true }, 'ControlLeft'), []],
  ])('%s', (_, keyPress, names) => {
    expect(keyNames(keyPress, false)).toEqual(names);
  });

  it('takes Command as Ctrl on macOS only', () => {
    expect(keyNames(press('z', { metaKey: true }, 'KeyZ'), true)).toEqual(['Ctrl+Z']);
    expect(keyNames(press('z', { metaKey: true }, 'KeyZ'), false)).toEqual([]);
  });
});

describe('key hints', () => {
  it.each([
    ['Ctrl+Left', 'Ctrl+←'],
    ['Delete', 'Del'],
    ['-', '−'],
    ['Ctrl+-', 'Ctrl+−'],
    ['Ctrl+Shift+Z', 'Ctrl+Shift+Z'],
    ['Space', 'Space'],
  ])('%s reads %s', (name, hint) => {
    expect(keyHint(name)).toBe(hint);
  });
});
