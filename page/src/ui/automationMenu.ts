// The automation menu of a track (its header's ∿ button): one item per automation line, to show
// or hide its lane, then "Hide automation" and clearing the shown line.

import type { MenuEntry } from './menu';
import { SEPARATOR } from './menu';
import { clearAutomation, showAutomation } from '../edit/automationLanes';
import { autoPoints, ENV_PARAM_NAMES, ENV_PARAMS } from '../model/automation';
import { toast } from '../model/messages';
import type { AutomationParam, Track } from '../model/project';

function choose(t: Track, param: AutomationParam): void {
  if (t.envShow === param) return showAutomation(t, null);
  showAutomation(t, param);
  if (autoPoints(t, param).length === 0) {
    const label = ENV_PARAMS[param].label.toLowerCase();
    toast(`Click the ${label} line on the track to add points, drag them to shape it`);
  }
}

export function envMenuItems(t: Track): MenuEntry[] {
  const items: MenuEntry[] = ENV_PARAM_NAMES.map((param) => {
    const n = autoPoints(t, param).length;
    const { label } = ENV_PARAMS[param];
    return {
      label: n > 0 ? `${label} (${n} points)` : label,
      checked: t.envShow === param,
      run: () => choose(t, param),
    };
  });
  items.push(SEPARATOR, { label: 'Hide automation', disabled: !t.envShow, run: () => showAutomation(t, null) });
  const shownParam = t.envShow;
  if (shownParam && autoPoints(t, shownParam).length > 0)
    items.push({
      label: `Clear the ${ENV_PARAMS[shownParam].label.toLowerCase()} line`,
      run: () => clearAutomation(t, shownParam),
    });
  return items;
}
