// The menu machinery: menus of item records shown at a point, with submenus beside their items.
// Level 0 is the menu, level 1 its submenu, and deeper levels are made when first needed; a
// deeper level is drawn above a shallower one. Menus are filled afresh every time they open, so
// labels, checks and enabled states always reflect the current state.

export const SEPARATOR = '-';

export interface MenuItem {
  label: string;
  /** Shortcut hint shown at the right; the keys themselves belong to the keyboard map. */
  key?: string;
  checked?: boolean;
  disabled?: boolean;
  /** A small picture before the label; a fresh element for every opening. */
  icon?: Element;
  /** The item opens this submenu instead of running. */
  sub?: readonly MenuEntry[];
  run?: () => void;
}
export type MenuEntry = MenuItem | typeof SEPARATOR;

/** Menus keep this far inside the window. */
const MARGIN = 4;
/** A submenu sits this far beside its item, */
const SUB_GAP = 2;
/** and this far above it, so its first item lines up with the item past the menu's padding. */
const SUB_RAISE = 4;

const levels: HTMLElement[] = [];
const hiddenListeners = new Set<() => void>();

/** Called whenever every menu was hidden (the menu bar drops its highlight). */
export function onMenusHidden(listener: () => void): () => void {
  hiddenListeners.add(listener);
  return () => hiddenListeners.delete(listener);
}

export function menuLevel(level: number): HTMLElement {
  for (let l = levels.length; l <= level; l++) {
    const el = document.createElement('div');
    el.className = 'menu';
    el.setAttribute('role', 'menu');
    el.dataset.level = String(l);
    el.style.zIndex = String(1000 + l);
    el.hidden = true;
    document.body.appendChild(el);
    levels.push(el);
  }
  return levels[level]!;
}

/** Hides `level` and every deeper one. */
export function hideMenusFrom(level: number): void {
  for (let l = level; l < levels.length; l++) levels[l]!.hidden = true;
}

export function hideMenu(): void {
  hideMenusFrom(0);
  for (const listener of hiddenListeners) listener();
}

function itemElement(item: MenuItem, level: number): HTMLElement {
  const el = document.createElement('div');
  el.className = 'menu-item';
  el.setAttribute('role', 'menuitem');
  el.classList.toggle('checked', !!item.checked);
  el.classList.toggle('disabled', !!item.disabled);
  if (item.disabled) el.setAttribute('aria-disabled', 'true');
  const icon = document.createElement('span');
  icon.className = 'menu-icon';
  if (item.icon) icon.appendChild(item.icon);
  const label = document.createElement('span');
  label.className = 'menu-label';
  label.textContent = item.checked ? `${item.label} ✓` : item.label;
  const hint = document.createElement('span');
  hint.className = 'menu-key';
  hint.textContent = item.sub ? '▸' : (item.key ?? '');
  el.append(icon, label, hint);

  const sub = item.disabled ? undefined : item.sub;
  el.addEventListener('mouseenter', () => {
    if (sub) openSubmenu(level, el, sub);
    else hideMenusFrom(level + 1);
  });
  el.addEventListener('click', () => {
    if (item.disabled) return;
    if (sub) return openSubmenu(level, el, sub);
    hideMenu();
    item.run?.();
  });
  return el;
}

/** Fills a level with items, replacing what it showed; it stays where it is until placed. */
export function fillMenu(level: number, items: readonly MenuEntry[]): HTMLElement {
  const menu = menuLevel(level);
  menu.replaceChildren(
    ...items.map((item) => {
      if (item !== SEPARATOR) return itemElement(item, level);
      const line = document.createElement('div');
      line.className = 'menu-separator';
      line.setAttribute('role', 'separator');
      return line;
    }),
  );
  menu.scrollTop = 0;
  return menu;
}

// Shows a filled level at the top left of the window to measure it, then moves it to (left, top).
function measure(menu: HTMLElement): { width: number; height: number } {
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.hidden = false;
  return { width: menu.offsetWidth, height: menu.offsetHeight };
}

function keepInside(start: number, size: number, room: number): number {
  return Math.max(MARGIN, Math.min(start, room - MARGIN - size));
}

function openSubmenu(level: number, item: HTMLElement, items: readonly MenuEntry[]): void {
  hideMenusFrom(level + 2);
  const menu = fillMenu(level + 1, items);
  const { width, height } = measure(menu);
  const at = item.getBoundingClientRect();
  const fitsRight = at.right + width + MARGIN <= innerWidth;
  const left = fitsRight ? at.right + SUB_GAP : at.left - SUB_GAP - width;
  menu.style.left = `${Math.max(MARGIN, left)}px`;
  menu.style.top = `${keepInside(at.top - SUB_RAISE, height, innerHeight)}px`;
}

let watchingPresses = false;

// A press anywhere outside every menu closes them. Controls that open menus themselves (the menu
// bar entries) are marked data-menu-anchor and decide on their own.
function closeOnOutsidePress(event: Event): void {
  const target = event.target;
  if (!(target instanceof Element) || levels.every((menu) => menu.hidden)) return;
  if (levels.some((menu) => menu.contains(target)) || target.closest('[data-menu-anchor]')) return;
  hideMenu();
}

/** Shows `items` at (x, y), moved left and up as needed to stay inside the window. */
export function showMenu(x: number, y: number, items: readonly MenuEntry[]): void {
  if (!watchingPresses) {
    addEventListener('pointerdown', closeOnOutsidePress, true);
    watchingPresses = true;
  }
  hideMenusFrom(1);
  const menu = fillMenu(0, items);
  const { width, height } = measure(menu);
  menu.style.left = `${keepInside(x, width, innerWidth)}px`;
  menu.style.top = `${keepInside(y, height, innerHeight)}px`;
}
