// The command registry: every command of the editor exists once here, with its label, keys,
// enabling rule and places, and the menu bar, the context menus, the toolbar, the transport bar
// and the keyboard all read it. A feature adds its command with one `addCommand` call
// (docs/commands.md says how).

import { keyHint } from './keys';
import type { MenuEntry, MenuItem } from './menu';
import type { ItemGroup } from './menuLayout';
import type { Source } from '../model/source';

/**
 * Where a command's keys are looked up, by the step of the key handling that reads them:
 * `anywhere` before everything (even in text boxes and dialogs), `outsideQuestions` after the
 * project questions but before text boxes, `editor` (the default) in the keyboard map, last.
 */
export type KeyContext = 'anywhere' | 'outsideQuestions' | 'editor';

export interface Invocation {
  readonly via: 'key' | 'menu' | 'button' | 'midi';
  /** Shift was held on the button or menu item (Save with Shift saves as). */
  readonly shift?: boolean;
  /** Where the button or menu bar entry is, for a menu that opens under it. */
  readonly anchor?: DOMRect;
  /**
   * The song a menu was opened for (a library row's). Commands about a song take it, else the
   * selected clip's.
   */
  readonly song?: Source;
}

/** What a menu tells the commands it lists about where it was opened. */
export type MenuSubject = Pick<Invocation, 'song'>;

/** A button that runs the command, in a row of buttons of the toolbar or the transport bar. */
export interface ButtonPlace {
  /** The element id of the row it joins; buttons of a row keep the order they were added in. */
  readonly row: string;
  /** The button's own element id. */
  readonly id: string;
  /** Its text; a function for a text that follows the state (▶ becomes ❚❚ while playing). */
  readonly text: string | (() => string);
  /** A function for a tooltip that follows the state. */
  readonly tip: string | (() => string);
  /** A narrow button (the ▾ beside Open). */
  readonly narrow?: boolean;
  /** It opens a menu under itself: a press on it is not a press outside that menu. */
  readonly opensMenu?: boolean;
  /** Lit while true, for a button whose menu item says its state in its label instead of a check. */
  readonly lit?: () => boolean;
}

export interface Place {
  /** The item group it is listed in; menus and context menus are made of groups. */
  readonly group?: ItemGroup;
  /** Listed just before this command of the group instead of after those added earlier. */
  readonly before?: string;
  readonly button?: ButtonPlace;
}

export interface Command {
  /** Stable: tests, MIDI mappings and other commands name it. */
  readonly id: string;
  /** The menu label; a function for labels that follow the state. */
  readonly label: string | (() => string);
  /** Key names (ui/keys.ts) in this command's context; the first is the menu hint. */
  readonly keys?: readonly string[];
  /** The hint shown in menus when it is not the first key as written ("+" for zoom in). */
  readonly hint?: string;
  readonly context?: KeyContext;
  /** Greys menu items and buttons. Keys still run the command, whose operation says why it refuses. */
  readonly enabled?: () => boolean;
  /** A check in menus, a lit button. */
  readonly checked?: () => boolean;
  /** Left out of menus, and its buttons hidden, while false. */
  readonly shown?: () => boolean;
  /** Runs again while its key is held down; other commands run once per press. */
  readonly repeats?: boolean;
  readonly place?: readonly Place[];
  /** A small picture before the label. */
  readonly icon?: () => Element;
  /** The item opens these items instead of running. */
  readonly sub?: () => readonly MenuEntry[];
  readonly run?: (how: Invocation) => void;
}

const commands = new Map<string, Command>();
/** Per context, each key name and the command it runs. */
const keyMaps = new Map<KeyContext, Map<string, Command>>();
const registryListeners = new Set<() => void>();

function keyMap(context: KeyContext): Map<string, Command> {
  let map = keyMaps.get(context);
  if (!map) keyMaps.set(context, (map = new Map()));
  return map;
}

/**
 * Adds a command. An id used before, or a key that another command of the same context has,
 * throws: each key means one thing wherever it is pressed. Returns the function that removes it.
 */
export function addCommand(command: Command): () => void {
  if (commands.has(command.id)) throw new Error(`A command "${command.id}" exists already`);
  if (!command.run && !command.sub) throw new Error(`The command "${command.id}" neither runs nor opens items`);
  const map = keyMap(command.context ?? 'editor');
  for (const key of command.keys ?? []) {
    const holder = map.get(key);
    if (holder) throw new Error(`The key ${key} of "${command.id}" is "${holder.id}"'s already`);
  }
  commands.set(command.id, command);
  for (const key of command.keys ?? []) map.set(key, command);
  for (const listener of registryListeners) listener();
  return () => {
    commands.delete(command.id);
    for (const key of command.keys ?? []) map.delete(key);
    for (const listener of registryListeners) listener();
  };
}

/** Called when commands are added or removed (the menu bar shows its entries again). */
export function onCommandsChanged(listener: () => void): () => void {
  registryListeners.add(listener);
  return () => registryListeners.delete(listener);
}

export function command(id: string): Command | undefined {
  return commands.get(id);
}

export function allCommands(): Command[] {
  return [...commands.values()];
}

/** The command of the first of `names` (a press's names, most specific first) that has one. */
export function commandForKey(context: KeyContext, names: readonly string[]): Command | undefined {
  const map = keyMaps.get(context);
  if (!map) return undefined;
  for (const name of names) {
    const found = map.get(name);
    if (found) return found;
  }
  return undefined;
}

export function labelOf(cmd: Command): string {
  return typeof cmd.label === 'function' ? cmd.label() : cmd.label;
}

export function isEnabled(cmd: Command): boolean {
  return cmd.enabled?.() ?? true;
}

export function hintOf(cmd: Command): string | undefined {
  if (cmd.hint !== undefined) return cmd.hint;
  const first = cmd.keys?.[0];
  return first === undefined ? undefined : keyHint(first);
}

/** Runs the command as a menu item or button does: not while disabled. */
export function runCommand(id: string, how: Invocation): boolean {
  const cmd = commands.get(id);
  if (!cmd?.run || !isEnabled(cmd)) return false;
  cmd.run(how);
  return true;
}

/** The menu item of a command, made afresh so label, check and enabling are those of now. */
export function commandItem(cmd: Command, label = labelOf(cmd), subject: MenuSubject = {}): MenuItem {
  const item: MenuItem = { label, disabled: !isEnabled(cmd) };
  const hint = hintOf(cmd);
  if (hint !== undefined) item.key = hint;
  if (cmd.checked?.()) item.checked = true;
  if (cmd.icon) item.icon = cmd.icon();
  if (cmd.sub) item.sub = cmd.sub();
  else if (cmd.run) {
    const run = cmd.run;
    item.run = () => run({ via: 'menu', ...subject });
  }
  return item;
}

/** The commands listed in a group, in their order, whether shown now or not. */
export function groupCommands(group: ItemGroup): Command[] {
  const listed: Command[] = [];
  for (const cmd of commands.values()) {
    for (const place of cmd.place ?? []) {
      if (place.group !== group) continue;
      const at = place.before === undefined ? -1 : listed.findIndex((c) => c.id === place.before);
      if (at >= 0) listed.splice(at, 0, cmd);
      else listed.push(cmd);
    }
  }
  return listed;
}

/** The items of a group as they show now: commands hidden at the moment are left out. */
export function groupItems(group: ItemGroup, subject: MenuSubject = {}): MenuItem[] {
  return groupCommands(group)
    .filter((cmd) => cmd.shown?.() ?? true)
    .map((cmd) => commandItem(cmd, labelOf(cmd), subject));
}

/** The buttons placed in a row, in the order they were added. */
export function rowButtons(row: string): Array<{ cmd: Command; button: ButtonPlace }> {
  const found: Array<{ cmd: Command; button: ButtonPlace }> = [];
  for (const cmd of commands.values()) {
    for (const place of cmd.place ?? []) if (place.button?.row === row) found.push({ cmd, button: place.button });
  }
  return found;
}
