// Recovery at start: the autosave record an earlier run left behind (it did not close properly)
// is offered back. Autosave stays disarmed until the question is answered, so the record lives
// through the start-up steps that mark the project saved.

import { basename } from '../../desktop';
import { armAutosave, autosave, clearAutosave, recordFoundAtStart, type FoundRecord } from '../model/autosave';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import { setDirty } from '../model/session';
import { loadProject } from './loadProject';
import { projectDialogs } from './projectDialogs';

const RECOVERED_NAME = 'Recovered';

/** The question's text: the project, how many clips, and when it was last autosaved (local time). */
export function recoveryText(record: FoundRecord): string {
  const clips = Array.isArray(record.data.project.clips) ? record.data.project.clips.length : 0;
  const at = new Date(record.at);
  const date = at.toLocaleDateString(undefined, { dateStyle: 'short' });
  const time = `${at.getHours()}:${String(at.getMinutes()).padStart(2, '0')}`;
  return (
    "Wavelorn didn't close properly last time. There are unsaved changes to " +
    `“${record.name ?? RECOVERED_NAME}” (${clips} clip${clips === 1 ? '' : 's'}) from ${date} ${time}.`
  );
}

/** Offers the record found at start, if any; resolves when that is settled. */
export async function offerRecovery(): Promise<void> {
  const record = recordFoundAtStart();
  if (!record) {
    armAutosave();
    return;
  }
  const answer = await projectDialogs().askRecover(recoveryText(record));
  if (answer === 'discard') {
    armAutosave();
    clearAutosave();
    return;
  }
  const handle =
    record.path === null ? null : { desktop: true as const, path: record.path, name: basename(record.path) };
  try {
    // Still disarmed: the load marks the project saved, which must not delete the record.
    await loadProject(record.data, record.name ?? RECOVERED_NAME, handle);
  } catch (error) {
    armAutosave();
    // The record stays: nothing of it was loaded, and nothing marks this run's empty project unsaved.
    toast(`Could not recover: ${error instanceof Error ? error.message : String(error)}`);
    return;
  }
  armAutosave();
  setDirty(true);
  autosave();
  toast(`Recovered “${editor.projectName}” — press Ctrl+S to save it`);
}
