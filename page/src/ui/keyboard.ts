// The keyboard. Two handlers see every key press:
//
// First the keys the web view would act on by itself (reload, find, print, zoom, history…) have
// their default action cancelled; the editor's own handling still follows.
//
// Then the rules below, in order; the first that deals with the key ends the handling. Dialogs and
// overlays join at their rule with `addKeyLayer` while they are open.
//   anywhere    Ctrl+S, Ctrl+Shift+S, Ctrl+O: in text boxes and dialogs too
//   questions   the project questions (save changes, replace files, songs with the project, recover)
//   snap        F8
//   beatMapper  the beat mapper, while open
//   fields      text, number and search fields and lists: Enter and Escape leave the field, every
//               other key is the field's
//   overlays    the help overlay and the tool dialogs: Escape closes, other keys are ignored
//   sliders     a slider focused by a click lets go on an arrow or Page key; one reached with Tab
//               keeps them
//   map         the editor's keys (commands of the `editor` context)
//
// The first four run while the press goes down to its element (capture), the rest after the
// element had it, so a field's own handling (a flag editor's Escape) comes first.

import { commandForKey, type Command, type KeyContext } from './commands';
import { keyNames } from './keys';
import { hideMenu } from './menu';

export const KEY_RULES = [
  'anywhere',
  'questions',
  'snap',
  'beatMapper',
  'fields',
  'overlays',
  'sliders',
  'map',
] as const;
export type KeyRule = (typeof KEY_RULES)[number];
const EARLY_RULES: readonly KeyRule[] = ['anywhere', 'questions', 'snap', 'beatMapper'];
const LATE_RULES: readonly KeyRule[] = ['fields', 'overlays', 'sliders', 'map'];

/**
 * A rule's handler: true when it dealt with the key (later rules do not see it). `names` are the
 * press's key names, most specific first (ui/keys.ts).
 */
export type KeyLayer = (event: KeyboardEvent, names: readonly string[]) => boolean;

const layers = new Map<KeyRule, KeyLayer[]>(KEY_RULES.map((rule) => [rule, []]));

/** Joins a rule; the newest layer of a rule goes first (the dialog on top). Returns the remover. */
export function addKeyLayer(rule: KeyRule, layer: KeyLayer): () => void {
  const list = layers.get(rule)!;
  list.unshift(layer);
  return () => {
    const at = list.indexOf(layer);
    if (at >= 0) list.splice(at, 1);
  };
}

/** True while a dialog or overlay has joined `rule`. */
export function layerOpen(rule: KeyRule): boolean {
  return layers.get(rule)!.length > 0;
}

// The suppressed keys: Ctrl with these characters, the function keys and the history arrows.
const SUPPRESSED_CTRL = new Set(['S', 'P', 'O', 'U', 'R', 'F', 'G', 'H', 'J', 'N', 'D', 'E', '=', '-']);
const SUPPRESSED_F = new Set(['F3', 'F5', 'F7', 'F12']);

/** True for a press the web view would act on by itself. */
export function isSuppressed(names: readonly string[]): boolean {
  const name = names[0];
  if (!name) return false;
  const parts = name.split('+');
  const base = parts.at(-1)!;
  if (SUPPRESSED_F.has(base)) return true;
  if (parts.includes('Ctrl')) return !parts.includes('Alt') && SUPPRESSED_CTRL.has(base);
  return parts.length === 2 && parts[0] === 'Alt' && (base === 'Left' || base === 'Right');
}

const TEXT_INPUTS = new Set(['text', 'number', 'search', 'email', 'url', 'tel', 'password']);

/** Text boxes and lists: the keys typed there are theirs. */
export function isTextField(el: EventTarget | null): el is HTMLElement {
  if (el instanceof HTMLInputElement) return TEXT_INPUTS.has(el.type);
  return (
    el instanceof HTMLTextAreaElement ||
    el instanceof HTMLSelectElement ||
    (el instanceof HTMLElement && el.isContentEditable)
  );
}

/** Runs a command for a key: the key's default action goes; a held key repeats only some commands. */
function runByKey(event: KeyboardEvent, cmd: Command): true {
  event.preventDefault();
  if (event.repeat && !cmd.repeats) return true;
  hideMenu();
  cmd.run?.({ via: 'key' });
  return true;
}

function commandLayer(context: KeyContext, before?: () => void): KeyLayer {
  return (event, names) => {
    const cmd = commandForKey(context, names);
    if (!cmd) return false;
    before?.();
    return runByKey(event, cmd);
  };
}

/** A field's value counts before a key that works anywhere acts (typed 128, then Ctrl+S). */
function commitFocusedField(): void {
  const el = document.activeElement;
  if (isTextField(el)) el.blur();
}

function fieldLayer(event: KeyboardEvent): boolean {
  const el = event.target;
  if (!isTextField(el)) return false;
  if (event.key === 'Enter' || event.key === 'Escape') {
    event.preventDefault();
    el.blur();
  }
  return true;
}

// Which control got the focus from a press of the pointer: such a slider gives the arrows back.
const focusedByPointer = new WeakSet<Element>();
let pressedAt: EventTarget | null = null;
const SLIDER_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown']);

function sliderLayer(event: KeyboardEvent): boolean {
  const el = event.target;
  if (!(el instanceof HTMLInputElement && el.type === 'range') || !SLIDER_KEYS.has(event.key)) return false;
  if (!focusedByPointer.has(el)) return true;
  el.blur();
  return false;
}

/** Space presses the focused button too: it gives up the focus first, so only the command runs. */
export function releaseFocusedButton(): void {
  const el = document.activeElement;
  if (
    el instanceof HTMLElement &&
    el.matches('button, input[type="checkbox"], input[type="radio"], summary, a[href]')
  ) {
    el.blur();
  }
}

function mapLayer(event: KeyboardEvent, names: readonly string[]): boolean {
  const cmd = commandForKey('editor', names);
  if (!cmd) return false;
  if (names.includes('Space')) releaseFocusedButton();
  return runByKey(event, cmd);
}

addKeyLayer('anywhere', commandLayer('anywhere', commitFocusedField));
addKeyLayer('snap', commandLayer('outsideQuestions'));
addKeyLayer('fields', fieldLayer);
addKeyLayer('sliders', sliderLayer);
addKeyLayer('map', mapLayer);

const handledEarly = new WeakSet<Event>();

function runRules(rules: readonly KeyRule[], event: KeyboardEvent, names: readonly string[]): boolean {
  for (const rule of rules) for (const layer of [...layers.get(rule)!]) if (layer(event, names)) return true;
  return false;
}

function onKeyDownEarly(event: KeyboardEvent): void {
  const names = keyNames(event);
  if (isSuppressed(names)) event.preventDefault();
  if (names.length && runRules(EARLY_RULES, event, names)) handledEarly.add(event);
}

function onKeyDownLate(event: KeyboardEvent): void {
  if (handledEarly.has(event)) return;
  const names = keyNames(event);
  if (names.length) runRules(LATE_RULES, event, names);
}

/** The web view's own menu stays for text boxes, where it cuts, copies and pastes. */
function onContextMenu(event: MouseEvent): void {
  if (!isTextField(event.target) || event.target instanceof HTMLSelectElement) event.preventDefault();
}

function onPointerDown(event: PointerEvent): void {
  pressedAt = event.target;
}

function onFocusIn(event: FocusEvent): void {
  const el = event.target;
  if (el instanceof Element && pressedAt instanceof Node && el.contains(pressedAt)) focusedByPointer.add(el);
  pressedAt = null;
}

function onFocusOut(event: FocusEvent): void {
  if (event.target instanceof Element) focusedByPointer.delete(event.target);
}

/** Starts both handlers on the window; the returned function stops them. */
export function listenToKeys(): () => void {
  const listeners: Array<[string, EventListener, boolean]> = [
    ['keydown', onKeyDownEarly as EventListener, true],
    ['keydown', onKeyDownLate as EventListener, false],
    ['contextmenu', onContextMenu as EventListener, true],
    ['pointerdown', onPointerDown as EventListener, true],
    ['focusin', onFocusIn as EventListener, true],
    ['focusout', onFocusOut as EventListener, true],
  ];
  for (const [type, listener, capture] of listeners) addEventListener(type, listener, capture);
  return () => {
    for (const [type, listener, capture] of listeners) removeEventListener(type, listener, capture);
  };
}
