// Automation lines become parameter ramps on the track nodes: for each range that is scheduled,
// live or offline, with the same beat-to-time function as its clips.

import type { TrackNodeMap, TrackNodes } from './trackNodes';
import { autoPoints, ENV_PARAM_NAMES, envStepBeats, lineValueAt } from '../model/automation';
import { filterFreqs } from '../model/mixer';
import type { AutomationParam, Track } from '../model/project';
import type { Beats } from '../model/units';

export interface EnvTarget {
  readonly param: AudioParam;
  /** The line's value → the node parameter's value. */
  readonly map: (v: number) => number;
}

const asIs = (v: number): number => v;

/**
 * The node parameters a line drives on one track's nodes. Echo and reverb lines drive nothing
 * while that effect is off (and so not built).
 */
export function envTargets(n: TrackNodes, param: AutomationParam, nyquist: number): EnvTarget[] {
  switch (param) {
    case 'volume':
      return [{ param: n.autoG.gain, map: asIs }];
    case 'pan':
      return [{ param: n.p.pan, map: asIs }];
    case 'filter':
      return [
        { param: n.lp.frequency, map: (v) => filterFreqs(v, nyquist).lp },
        { param: n.hp.frequency, map: (v) => filterFreqs(v, nyquist).hp },
      ];
    case 'bass':
      return [{ param: n.bass.gain, map: asIs }];
    case 'treble':
      return [{ param: n.treble.gain, map: asIs }];
    case 'echo':
      return n.echo ? [{ param: n.echo.wet.gain, map: asIs }] : [];
    case 'reverb':
      return n.rev ? [{ param: n.rev.wet.gain, map: asIs }] : [];
  }
}

/**
 * Every line of every track with nodes over beats a … b: set at a, then straight ramps to each
 * step beat, so the parameter follows the line from wherever the range starts.
 */
export function scheduleAutomation(
  tracks: readonly Track[],
  tnodes: TrackNodeMap,
  a: Beats,
  b: Beats,
  timeOf: (beat: Beats) => number,
): void {
  for (const t of tracks) {
    const nodes = tnodes.get(t.id);
    if (!t.env || !nodes) continue;
    const nyquist = nodes.in.context.sampleRate / 2;
    for (const name of ENV_PARAM_NAMES) {
      const pts = autoPoints(t, name);
      if (!pts.length) continue;
      const beats = envStepBeats(name, pts, a, b);
      const values = beats.map((x) => lineValueAt(pts, x, 0));
      const times = beats.map(timeOf);
      for (const { param, map } of envTargets(nodes, name, nyquist)) {
        param.cancelScheduledValues(times[0]!);
        param.setValueAtTime(map(values[0]!), times[0]!);
        for (let i = 1; i < beats.length; i++) param.linearRampToValueAtTime(map(values[i]!), times[i]!);
      }
    }
  }
}
