// The recent-projects menu under the Open button's ▾: each project with where it is, or that it
// is gone; choosing one opens it after the question about unsaved changes.

import { basename, desktop } from '../../desktop';
import { okToLeave, openProjectPath, projectFlow } from '../edit/projectLife';
import { toast } from '../model/messages';
import { projectNameOf } from '../model/projectFile';
import { recentProjects, removeRecent, saveRecents } from '../model/recentProjects';
import { SEPARATOR, showMenu, type MenuEntry } from './menu';

/** The menu opens this far below its button. */
const GAP_PX = 4;

/** Where a project file is: the last two folder names of its path. */
export function whereIs(path: string): string {
  return path.split(/[\\/]/).filter(Boolean).slice(0, -1).slice(-2).join('\\');
}

function choose(path: string, found: boolean): void {
  if (!found) {
    removeRecent(path);
    toast(`"${projectNameOf(basename(path))}" isn't at ${path} any more — removed it from the list`);
    return;
  }
  void projectFlow(async () => {
    if (await okToLeave('opening another project')) await openProjectPath(path);
  });
}

export async function openRecentMenu(button: DOMRect): Promise<void> {
  const list = recentProjects();
  const at = (items: readonly MenuEntry[]) => showMenu(button.left, button.bottom + GAP_PX, items);
  if (list.length === 0) {
    at([{ label: 'No recent projects yet — open or save one', disabled: true }]);
    return;
  }
  const found = await Promise.all(list.map(({ path }) => desktop?.fileInfo(path).catch(() => null) ?? null));
  at([
    ...list.map(({ path }, i): MenuEntry => {
      const name = projectNameOf(basename(path));
      return {
        label: found[i] ? name : `${name}  (not found)`,
        key: whereIs(path),
        run: () => choose(path, !!found[i]),
      };
    }),
    SEPARATOR,
    {
      label: 'Clear the recent list',
      run: () => {
        saveRecents([]);
        toast('Recent list cleared');
      },
    },
  ]);
}
