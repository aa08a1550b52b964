// Menus made of item groups: separators stand only between groups that show something, and a
// section whose condition fails shows its one disabled hint instead, when it has commands at all.

import { groupCommands, groupItems } from './commands';
import { SEPARATOR, type MenuEntry, type MenuItem } from './menu';
import type { BarMenu, ItemGroup, MenuSection } from './menuLayout';

/** The non-empty parts, a separator between each two. */
export function joinParts(parts: ReadonlyArray<readonly MenuEntry[]>): MenuEntry[] {
  const entries: MenuEntry[] = [];
  for (const part of parts) {
    if (part.length === 0) continue;
    if (entries.length > 0) entries.push(SEPARATOR);
    entries.push(...part);
  }
  return entries;
}

function hasCommands(section: MenuSection): boolean {
  return section.groups.some((group) => groupCommands(group).length > 0);
}

function sectionItems(section: MenuSection): MenuItem[] {
  if (!hasCommands(section)) return [];
  if (section.needs && !section.needs()) {
    return section.otherwise === undefined ? [] : [{ label: section.otherwise, disabled: true }];
  }
  return section.groups.flatMap((group) => groupItems(group));
}

export function sectionEntries(sections: readonly MenuSection[]): MenuEntry[] {
  return joinParts(sections.map(sectionItems));
}

/** The items of groups shown together, for submenus of the context menus. */
export function groupsEntries(...groups: ItemGroup[][]): MenuEntry[] {
  return joinParts(groups.map((list) => list.flatMap((group) => groupItems(group))));
}

/** A menu of the bar has an entry only while some command is placed in it. */
export function menuHasCommands(menu: BarMenu): boolean {
  return menu.sections.some(hasCommands);
}

/** The items of a choice among modes (the snap grid, how tempo changes apply): the current one checked. */
export function choiceItems<Mode extends string>(
  labels: Readonly<Record<Mode, string>>,
  current: Mode,
  choose: (mode: Mode) => void,
): MenuItem[] {
  return (Object.keys(labels) as Mode[]).map((mode) => ({
    label: labels[mode],
    checked: mode === current,
    run: () => choose(mode),
  }));
}
