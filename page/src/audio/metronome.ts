// Metronome and count-in clicks: short sine blips, higher on the downbeat, straight into the
// output past the master volume and limiter.

import type { Beats } from '../model/units';

export interface ClickSetup {
  readonly ctx: BaseAudioContext;
  /** Where clicks sound: the global output node. */
  readonly dest: AudioNode;
  readonly beatsPerBar: number;
}

const DOWNBEAT_HZ = 1760;
const BEAT_HZ = 1175;
const ATTACK = 0.002;
/** An exponential ramp cannot reach 0: the click fades to this. */
const FLOOR = 0.0005;

/** How long a click rings: it has faded at `decayEnd` and stops at `stopAfter` seconds. */
export interface ClickShape {
  readonly decayEnd: number;
  readonly stopAfter: number;
}

const METRONOME_CLICK: ClickShape = { decayEnd: 0.06, stopAfter: 0.07 };

/** One blip at `t`: 1760 Hz on a downbeat, 1175 Hz on other beats. */
export function click(
  setup: ClickSetup,
  t: number,
  downbeat: boolean,
  peak: number,
  out: AudioScheduledSourceNode[],
  shape: ClickShape = METRONOME_CLICK,
): void {
  const { ctx } = setup;
  const osc = ctx.createOscillator();
  osc.frequency.value = downbeat ? DOWNBEAT_HZ : BEAT_HZ;
  const env = ctx.createGain();
  env.gain.setValueAtTime(0, t);
  env.gain.linearRampToValueAtTime(peak, t + ATTACK);
  env.gain.exponentialRampToValueAtTime(FLOOR, t + shape.decayEnd);
  osc.connect(env).connect(setup.dest);
  osc.start(t);
  osc.stop(t + shape.stopAfter);
  out.push(osc);
}

/** A click on every whole beat of a … b at `timeOf(beat)`, louder and higher on downbeats. */
export function scheduleClicks(
  setup: ClickSetup,
  a: Beats,
  b: Beats,
  timeOf: (beat: Beats) => number,
  volume: number,
  out: AudioScheduledSourceNode[],
): void {
  for (let k = Math.ceil(a - 1e-6); k < b - 1e-6; k++) {
    const downbeat = k % setup.beatsPerBar === 0;
    click(setup, timeOf(k), downbeat, volume * (downbeat ? 0.5 : 0.32), out);
  }
}

/** `beats` clicks from `start`, one every `interval` seconds, at fixed levels whatever the metronome's. */
export function countInClicks(
  setup: ClickSetup,
  start: number,
  beats: number,
  interval: number,
  out: AudioScheduledSourceNode[],
): void {
  for (let i = 0; i < beats; i++) {
    const downbeat = i % setup.beatsPerBar === 0;
    click(setup, start + i * interval, downbeat, downbeat ? 0.4 : 0.28, out);
  }
}
