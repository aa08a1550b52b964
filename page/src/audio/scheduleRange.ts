// Scheduling a beat range into a graph: every clip's pieces, the automation lines and, live, the
// metronome. Everything it needs is handed in — the graph, the times, the tempo map, the sources
// — so live playback, the offline render and the bounce share it, and it never reads a clock.

import { scheduleAutomation } from './automationSchedule';
import { planClip, type ParamLine } from './clipPlan';
import type { DecodedAudio } from './decodedAudio';
import { scheduleClicks, type ClickSetup } from './metronome';
import type { MixInput } from './mixInput';
import { playable } from './playable';
import type { TrackNodeMap } from './trackNodes';
import type { Source } from '../model/source';
import type { Beats } from '../model/units';

export interface RangeSetup extends MixInput {
  readonly ctx: BaseAudioContext;
  /** The output clock as the range is scheduled (0 offline): players due earlier start at once. */
  readonly now: number;
  /** A clip's source is not decoded yet: it is silent in this pass. */
  readonly undecoded?: (src: Source) => void;
  /** Live playback with the metronome on. */
  readonly clicks?: { readonly setup: ClickSetup; readonly volume: number } | null;
}

function follow(param: AudioParam, line: ParamLine): void {
  const [t, v] = line[0]!;
  param.value = v;
  param.setValueAtTime(v, t);
  for (let i = 1; i < line.length; i++) param.linearRampToValueAtTime(line[i]![1], line[i]![0]);
}

/**
 * Schedules beats a … b to start at output time `when`, appending every player (and click) to
 * `out` so that playback can stop them.
 */
export function scheduleRange(
  setup: RangeSetup,
  tnodes: TrackNodeMap,
  a: Beats,
  b: Beats,
  when: number,
  out: AudioScheduledSourceNode[],
): void {
  const { ctx, tempo } = setup;
  const secA = tempo.beatToSec(a);
  const timeOf = (beat: Beats): number => when + tempo.beatToSec(beat) - secA;
  const afterSec = (beat: Beats, s: number): Beats => tempo.secToBeat(tempo.beatToSec(beat) + s);
  const timing = { timeOf, afterSec, now: setup.now };

  for (const c of setup.clips) {
    const src = setup.sources.get(c.sourceId);
    const nodes = tnodes.get(c.trackId);
    if (!src || !nodes) continue;
    if (!src.buffer) {
      setup.undecoded?.(src);
      continue;
    }
    const plan = planClip(c, src as Source & { buffer: DecodedAudio }, a, b, timing, setup.stretchMode);
    if (!plan) continue;
    let dest: AudioNode = nodes.in;
    if (plan.pan) {
      const panner = ctx.createStereoPanner();
      follow(panner.pan, plan.pan);
      panner.connect(nodes.in);
      dest = panner;
    }
    for (const piece of plan.pieces) {
      const player = ctx.createBufferSource();
      player.buffer = playable(ctx, piece.audio);
      player.playbackRate.value = piece.playbackRate;
      const gain = ctx.createGain();
      follow(gain.gain, piece.gain);
      player.connect(gain).connect(dest);
      player.start(piece.start, piece.offset);
      player.stop(piece.stop);
      out.push(player);
    }
  }

  scheduleAutomation(setup.tracks, tnodes, a, b, timeOf);
  if (setup.clicks) scheduleClicks(setup.clicks.setup, a, b, timeOf, setup.clicks.volume, out);
}
