// Automation points edited by hand on a track's shown line. Every change writes a new list, so
// undo snapshots and copies of the track keep theirs.

import { edit } from './editPath';
import { autoPoints, ENV_PARAMS } from '../model/automation';
import type { AutomationParam, AutomationPoint, Track } from '../model/project';
import type { Beats } from '../model/units';

/** Points of one line stay at least this far apart. */
export const MIN_POINT_GAP: Beats = 1 / 64;

function setPoints(t: Track, param: AutomationParam, list: readonly AutomationPoint[]): void {
  const env = { ...t.env };
  if (list.length > 0) env[param] = list;
  else delete env[param];
  t.env = env;
}

/** A point at `beat` of value `v`, in beat order; returns its index. Takes no undo step. */
export function addEnvPoint(t: Track, param: AutomationParam, beat: Beats, v: number): number {
  const list = [...autoPoints(t, param)];
  let at = list.findIndex((p) => p.beat > beat);
  if (at < 0) at = list.length;
  list.splice(at, 0, { beat, v: clampValue(param, v) });
  setPoints(t, param, list);
  return at;
}

function clampValue(param: AutomationParam, v: number): number {
  const { min, max } = ENV_PARAMS[param];
  return Math.min(max, Math.max(min, v));
}

/**
 * Point `index` moved to `beat` (kept 1/64 beat from its neighbours, the first not before 0) with
 * value `v` (within the setting's range). Takes no undo step.
 */
export function moveEnvPoint(t: Track, param: AutomationParam, index: number, beat: Beats, v: number): void {
  const list = autoPoints(t, param);
  const before = list[index - 1];
  const after = list[index + 1];
  let b = Math.max(before ? before.beat + MIN_POINT_GAP : 0, beat);
  if (after) b = Math.min(after.beat - MIN_POINT_GAP, b);
  setPoints(
    t,
    param,
    list.map((p, i) => (i === index ? { beat: b, v: clampValue(param, v) } : p)),
  );
}

/** Removes `point`; a line left without points is deleted and the knob takes over again. */
export function deleteEnvPoint(t: Track, param: AutomationParam, point: AutomationPoint): void {
  const list = autoPoints(t, param);
  if (!list.includes(point)) return;
  edit({ tracks: true }, () =>
    setPoints(
      t,
      param,
      list.filter((p) => p !== point),
    ),
  );
}
