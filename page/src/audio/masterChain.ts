// The master chain: input → master volume → (limiter: a fast compressor, then a hard ceiling) →
// the output. The compressor catches peaks above −1.5 dB; the ceiling clips whatever its attack
// lets through at −0.18 dB, so the mix cannot distort the converter.

import { METER_WINDOW } from './trackNodes';
import type { Master } from '../model/project';

export interface MasterChain {
  readonly input: GainNode;
  /** Master volume. */
  readonly gain: GainNode;
  /** The chain's last node: the ceiling, or `gain` without limiter. */
  readonly out: AudioNode;
  /** Live playback only. */
  readonly meter: AnalyserNode | null;
  /** The limiter setting the chain was built with. */
  readonly limiter: boolean;
}

const LIMITER = { threshold: -1.5, knee: 0, ratio: 20, attack: 0.002, release: 0.12 } as const;
const CEILING = 0.98;
const CEILING_POINTS = 2048;

/** Maps −1 … 1 to itself, clamped to ±0.98. */
export function ceilingCurve(): Float32Array<ArrayBuffer> {
  const curve = new Float32Array(CEILING_POINTS);
  for (let i = 0; i < CEILING_POINTS; i++) {
    const x = (2 * i) / (CEILING_POINTS - 1) - 1;
    curve[i] = Math.min(CEILING, Math.max(-CEILING, x));
  }
  return curve;
}

export function buildMaster(ctx: BaseAudioContext, dest: AudioNode, master: Master, meters: boolean): MasterChain {
  const input = ctx.createGain();
  const gain = ctx.createGain();
  gain.gain.value = master.volume;
  input.connect(gain);
  let out: AudioNode = gain;
  if (master.limiter) {
    const comp = ctx.createDynamicsCompressor();
    comp.threshold.value = LIMITER.threshold;
    comp.knee.value = LIMITER.knee;
    comp.ratio.value = LIMITER.ratio;
    comp.attack.value = LIMITER.attack;
    comp.release.value = LIMITER.release;
    const ceiling = ctx.createWaveShaper();
    ceiling.curve = ceilingCurve();
    ceiling.oversample = 'none';
    out = gain.connect(comp).connect(ceiling);
  }
  out.connect(dest);
  let meter: AnalyserNode | null = null;
  if (meters) {
    meter = ctx.createAnalyser();
    meter.fftSize = METER_WINDOW;
    out.connect(meter);
  }
  return { input, gain, out, meter, limiter: master.limiter };
}
