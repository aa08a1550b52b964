// Which automation line a track shows, and clearing a line. A track shows at most one lane;
// showing or hiding it is a view toggle, saved with the project but taking no undo step.

import { edit } from './editPath';
import { afterEdit } from '../model/lifecycle';
import type { AutomationParam, Track } from '../model/project';
import { setDirty } from '../model/session';

/** Shows `param`'s lane on `t`, or none. */
export function showAutomation(t: Track, param: AutomationParam | null): void {
  if (param) t.envShow = param;
  else delete t.envShow;
  setDirty(true);
  afterEdit({ view: true });
}

/** Deletes `t`'s points for `param`, as one undo step. */
export function clearAutomation(t: Track, param: AutomationParam): void {
  if (!t.env?.[param]) return;
  edit({ tracks: true }, () => {
    // Lines are replaced, never changed in place: the undo history shares them.
    const env = { ...t.env };
    delete env[param];
    t.env = env;
  });
}
