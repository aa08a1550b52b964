// The vocal preset's chain as nodes: low cut → mud → presence → air → compressor → make-up →
// warmth. audio/trackNodes.ts puts it at the head of a track whose preset is not "off".

import { vocalChainSettings, VOCAL_KNEE_DB, warmthCurve, type VocalPreset } from '../model/vocalPresets';

export interface VocalChain {
  readonly input: AudioNode;
  readonly output: AudioNode;
}

const AIR_HZ = 10000;

function biquad(
  ctx: BaseAudioContext,
  type: BiquadFilterType,
  frequency: number,
  gain = 0,
  q?: number,
): BiquadFilterNode {
  const node = ctx.createBiquadFilter();
  node.type = type;
  node.frequency.value = frequency;
  node.gain.value = gain;
  if (q !== undefined) node.Q.value = q;
  return node;
}

/** The chain of `preset` at amount `a` (0 … 1) for a singer at `levelDb`. */
export function buildVocalChain(ctx: BaseAudioContext, preset: VocalPreset, a: number, levelDb?: number): VocalChain {
  const s = vocalChainSettings(preset, a, levelDb);
  const comp = ctx.createDynamicsCompressor();
  comp.threshold.value = s.threshold;
  comp.ratio.value = s.ratio;
  comp.knee.value = VOCAL_KNEE_DB;
  comp.attack.value = s.attack;
  comp.release.value = s.release;
  const makeup = ctx.createGain();
  makeup.gain.value = s.makeupGain;
  const warmth = ctx.createWaveShaper();
  warmth.curve = warmthCurve(s.warmth);
  warmth.oversample = '2x';
  const stages: AudioNode[] = [
    biquad(ctx, 'highpass', s.lowcutHz, 0, 0.707),
    biquad(ctx, 'peaking', s.mudHz, s.mudDb, 1),
    biquad(ctx, 'peaking', s.presHz, s.presDb, 0.8),
    biquad(ctx, 'highshelf', AIR_HZ, s.airDb),
    comp,
    makeup,
    warmth,
  ];
  for (let i = 1; i < stages.length; i++) stages[i - 1]!.connect(stages[i]!);
  return { input: stages[0]!, output: warmth };
}
