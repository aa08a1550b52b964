// What runs after every edit, and the order in which the editor page starts.

import { HookList, type Hook } from './hookList';

/**
 * What an edit changed, announced with `afterEdit` so that views and the engine refresh only
 * what they show of it. An absent flag means unchanged.
 */
export interface EditNews {
  /** The track list or a track's fields (name, automation, height, …). */
  readonly tracks?: boolean;
  /**
   * Only mixer settings of tracks: volume, pan, mute, solo, effects. Playback applies them to the
   * running graph, rebuilding it only when an effect needs nodes it was built without.
   */
  readonly mix?: boolean;
  readonly clips?: boolean;
  /** The start tempo, tempo markers or beats per bar. */
  readonly tempo?: boolean;
  readonly markers?: boolean;
  readonly master?: boolean;
  /** Files' timing or other fields of their records, or the set of known files. */
  readonly sources?: boolean;
  /** Selected clips or tracks, or the focused track. */
  readonly selection?: boolean;
  /** Zoom, scroll, playhead, loop, snap and stretch modes, metronome. */
  readonly view?: boolean;
}

/** The news of a change to anything: a new or opened project, an undo step. */
export const EVERYTHING: EditNews = Object.freeze({
  tracks: true,
  mix: true,
  clips: true,
  tempo: true,
  markers: true,
  master: true,
  sources: true,
  selection: true,
  view: true,
});

/** The work after an edit, in this order. */
export const AFTER_EDIT_STEPS = [
  /** The project's own followers: stretched copies, the controls that show project values. */
  'project',
  /** The timeline's scroll extent. */
  'scrollExtent',
  /** The track headers and the effects panel. */
  'headers',
  'propertiesPanel',
  'libraryRows',
  /** The hint shown on a timeline without clips. */
  'emptyHint',
  'redraw',
  /**
   * While playing, the change is heard at once: playback restarts from the current position, or
   * applies mixer and master settings to the running graph.
   */
  'playback',
] as const;
export type AfterEditStep = (typeof AFTER_EDIT_STEPS)[number];

/**
 * The start of the page, after the model took its defaults (when its modules loaded).
 * Asynchronous hooks are awaited before the next one runs.
 */
export const START_STEPS = [
  /** Parts set themselves up: stretch worker, remembered sizes, recording options, MIDI. */
  'setUp',
  /** The autosave record is read before anything can overwrite it; timers and the close hook. */
  'session',
  /** Headers, properties and scroll extent drawn, project marked saved, display loop started. */
  'firstDraw',
  /** The recovery question; autosave stays disarmed until it is answered. */
  'recover',
  /** The project file the program was started with. */
  'startupFile',
] as const;
export type StartStep = (typeof START_STEPS)[number];

const afterEditHooks = new HookList<AfterEditStep, [EditNews]>(AFTER_EDIT_STEPS);
const startHooks = new HookList<StartStep>(START_STEPS);

export function onAfterEdit(step: AfterEditStep, hook: (news: EditNews) => void): () => void {
  return afterEditHooks.add(step, hook);
}

export function onStart(step: StartStep, hook: Hook): () => void {
  return startHooks.add(step, hook);
}

// One failing part must not keep the others from refreshing or starting.
function report(step: string, error: unknown): void {
  console.error(`The editor's "${step}" step failed:`, error);
}

/**
 * The last call of every change to the project, with what changed. Only the edit path
 * (edit/editPath.ts) and the few changes that take no undo step call it.
 */
export function afterEdit(news: EditNews = EVERYTHING): void {
  for (const [step, hook] of afterEditHooks.inOrder()) {
    try {
      void hook(news);
    } catch (error) {
      report(step, error);
    }
  }
}

export async function startEditor(): Promise<void> {
  for (const [step, hook] of startHooks.inOrder()) {
    try {
      await hook();
    } catch (error) {
      report(step, error);
    }
  }
}
