// Key presses as names: "Ctrl+Shift+Z", "Space", "Shift+,", "F8". The keyboard map, the menus'
// hints and the suppression list all speak these names, so a key is spelt one way everywhere.
//
// - Modifiers come in the order Ctrl, Alt, Shift. Command counts as Ctrl on macOS only: on Linux
//   the Meta key is Super, which belongs to the desktop, so a press with it is never the editor's.
// - Letters are upper case whatever Caps Lock says; Shift is its own modifier.
// - Keys whose character changes with Shift are named by the unshifted one with Shift held
//   ("+" is Shift+=, "<" is Shift+,), so both forms reach the same entry.
// - With Ctrl, a letter that is not Latin (a Cyrillic or Greek layout) is named by the physical
//   key under it, as the common Ctrl shortcuts are on such layouts.

/** What the names are made from: the fields of a KeyboardEvent. */
export interface KeyPress {
  readonly key: string;
  readonly code: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
}

const SHIFTED_FORMS: Readonly<Record<string, string>> = {
  '+': '=',
  _: '-',
  '}': ']',
  '{': '[',
  '<': ',',
  '>': '.',
};

const NAMED_KEYS: Readonly<Record<string, string>> = {
  ' ': 'Space',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
};

/** Keys named as the browser names them. */
const PLAIN_KEYS = new Set([
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'Delete',
  'Backspace',
  'Escape',
  'Enter',
  'Tab',
  'Insert',
]);

const LATIN_LETTER = /^[a-z]$/i;
const ANY_LETTER = /^\p{L}$/u;
const PHYSICAL_LETTER = /^Key([A-Z])$/;
const FUNCTION_KEY = /^F\d{1,2}$/;
const DIGIT = /^\d$/;

export function isMac(): boolean {
  const nav = globalThis.navigator as (Navigator & { userAgentData?: { platform?: string } }) | undefined;
  const platform = nav?.userAgentData?.platform ?? nav?.platform ?? '';
  return /^mac/i.test(platform);
}

/** The key without modifiers, and whether its character already says Shift. */
function baseName(press: KeyPress, ctrl: boolean): { name: string; shifted: boolean } | null {
  const { key, code } = press;
  const named = NAMED_KEYS[key];
  if (named) return { name: named, shifted: false };
  if (PLAIN_KEYS.has(key) || FUNCTION_KEY.test(key)) return { name: key, shifted: false };
  const physical = PHYSICAL_LETTER.exec(code)?.[1];
  if ([...key].length === 1) {
    if (LATIN_LETTER.test(key)) return { name: key.toUpperCase(), shifted: false };
    const unshifted = SHIFTED_FORMS[key];
    if (unshifted) return { name: unshifted, shifted: true };
    if (ctrl && physical && ANY_LETTER.test(key)) return { name: physical, shifted: false };
    return { name: key, shifted: false };
  }
  // A dead key or an input method's "Process": with Ctrl, the physical letter is still meant.
  if (ctrl && physical) return { name: physical, shifted: false };
  return null;
}

/**
 * The names a press may match, most specific first: with Shift held, the name with Shift and then
 * the one without, since Shift counts only where the map has a form with it. A digit keeps its
 * Shift (digits work only without it). Empty for a modifier alone or a press with Super.
 */
export function keyNames(press: KeyPress, mac = isMac()): string[] {
  if (press.metaKey && !mac) return [];
  const ctrl = press.ctrlKey || (mac && press.metaKey);
  const base = baseName(press, ctrl);
  if (!base) return [];
  const prefix = `${ctrl ? 'Ctrl+' : ''}${press.altKey ? 'Alt+' : ''}`;
  const bare = prefix + base.name;
  if (!(press.shiftKey || base.shifted)) return [bare];
  const shifted = `${prefix}Shift+${base.name}`;
  return DIGIT.test(base.name) ? [shifted] : [shifted, bare];
}

/** The name a press is written with in the map: its most specific form. */
export function keyName(press: KeyPress, mac = isMac()): string | null {
  return keyNames(press, mac)[0] ?? null;
}

const HINT_FORMS: Readonly<Record<string, string>> = {
  Left: '←',
  Right: '→',
  Up: '↑',
  Down: '↓',
  Delete: 'Del',
  '-': '−',
  // One key: "=" without Shift, "+" with it; menus name it by the sign it is known by.
  '=': '+',
};

/** How a key name reads in a menu: "Ctrl+←", "Del", "−". */
export function keyHint(name: string): string {
  const parts = name.split('+');
  // "Ctrl+=" splits into ["Ctrl", "="]; "Shift++" cannot occur, "+" being Shift+=.
  const base = parts.pop()!;
  return [...parts, HINT_FORMS[base] ?? base].join('+');
}
