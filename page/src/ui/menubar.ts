// The menu bar: File, Edit, Clip, Track, Vocal, AI, Tempo, Play, View, Help. An entry opens its
// menu on the press (not the release) just under itself and stays highlighted while the menu is
// open; pressing it again closes it; while one is open, moving onto another entry opens that one.
// An entry without any command is not shown.

import { onCommandsChanged } from './commands';
import { hideMenu, onMenusHidden, showMenu } from './menu';
import { menuHasCommands, sectionEntries } from './menuEntries';
import { MENUBAR, type BarMenu } from './menuLayout';

const entries = new Map<string, HTMLElement>();
let openId: string | null = null;

/** Highlights the entry `id` (a menu of its own is open under it), or none. */
export function markMenubar(id: string | null): void {
  for (const [entryId, el] of entries) el.classList.toggle('open', entryId === id);
  openId = id;
}

/** Where the entry is on screen, for menus that open under it. */
export function menubarRect(id: string): DOMRect {
  const el = entries.get(id);
  if (!el) throw new Error(`The menu bar has no entry "${id}"`);
  return el.getBoundingClientRect();
}

/** Opens the menu of entry `id` under it, filled with what it holds now. */
export function openMenubar(id: string): void {
  const menu = MENUBAR.find((m) => m.id === id);
  if (!menu) throw new Error(`The menu bar has no entry "${id}"`);
  const at = menubarRect(id);
  showMenu(at.left, at.bottom, sectionEntries(menu.sections));
  markMenubar(id);
}

function entryElement(menu: BarMenu): HTMLElement {
  const el = document.createElement('div');
  el.className = 'menubar-entry';
  el.id = `menu-${menu.id}`;
  el.textContent = menu.label;
  el.setAttribute('role', 'menuitem');
  el.setAttribute('aria-haspopup', 'menu');
  // The entry decides itself what a press does, not the menus' press-outside rule.
  el.dataset.menuAnchor = '';
  el.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    if (openId === menu.id) hideMenu();
    else openMenubar(menu.id);
  });
  el.addEventListener('pointerenter', () => {
    if (openId !== null && openId !== menu.id && entries.has(openId)) openMenubar(menu.id);
  });
  return el;
}

function showEntries(): void {
  for (const menu of MENUBAR) entries.get(menu.id)!.hidden = !menuHasCommands(menu);
}

/** Fills `#menubar`; entries follow the commands as they are added. */
export function setUpMenubar(bar: HTMLElement): () => void {
  for (const menu of MENUBAR) {
    const el = entryElement(menu);
    entries.set(menu.id, el);
    bar.append(el);
  }
  showEntries();
  const stopFollowing = onCommandsChanged(showEntries);
  const stopUnmarking = onMenusHidden(() => markMenubar(null));
  return () => {
    stopFollowing();
    stopUnmarking();
    for (const el of entries.values()) el.remove();
    entries.clear();
  };
}
