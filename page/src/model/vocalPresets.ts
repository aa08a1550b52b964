// Vocal presets: a five-stage vocal chain at the head of a track (low cut, mud cut, presence, air,
// compressor with make-up, warmth), scaled by an amount and placed relative to the singer's own
// level, with the echo and reverb that suit each style. The numbers of the chain are worked out
// here; audio/vocalChain.ts turns them into nodes.

import type { FxSettings } from './effects';

export interface VocalPreset {
  readonly label: string;
  /** Low-cut corner, Hz. */
  readonly lowcut: number;
  /** Mud cut, dB, at `mudHz`. */
  readonly mud: number;
  readonly mudHz: number;
  /** Presence lift, dB, at `presHz`. */
  readonly pres: number;
  readonly presHz: number;
  /** Air shelf at 10 kHz, dB. */
  readonly air: number;
  /** Compressor: dB above the singer's level, ratio, attack s, release s. */
  readonly comp: readonly [aboveLevel: number, ratio: number, attack: number, release: number];
  /** The preset's own make-up gain, dB. */
  readonly makeup: number;
  /** Saturation amount 0 … 1. */
  readonly warm: number;
  readonly echo: FxSettings['echo'];
  readonly reverb: FxSettings['reverb'];
}

export type VocalPresetKey = 'pop' | 'rnb' | 'rap' | 'ballad' | 'podcast';

/** In menu order. */
export const VOCAL_PRESETS: Readonly<Record<VocalPresetKey, VocalPreset>> = {
  pop: {
    label: 'Pop',
    lowcut: 100,
    mud: -2.5,
    mudHz: 300,
    pres: 3,
    presHz: 3000,
    air: 4,
    comp: [0, 4, 0.005, 0.12],
    makeup: 3.2,
    warm: 0.2,
    echo: { on: true, time: 0.5, feedback: 0.25, mix: 0.12 },
    reverb: { on: true, size: 2.0, mix: 0.2 },
  },
  rnb: {
    label: 'R&B',
    lowcut: 90,
    mud: -1.5,
    mudHz: 300,
    pres: 2,
    presHz: 2800,
    air: 3,
    comp: [1, 3, 0.008, 0.18],
    makeup: 1.9,
    warm: 0.35,
    echo: { on: true, time: 1, feedback: 0.3, mix: 0.15 },
    reverb: { on: true, size: 2.8, mix: 0.28 },
  },
  rap: {
    label: 'Rap / Hip-hop',
    lowcut: 110,
    mud: -3,
    mudHz: 280,
    pres: 4,
    presHz: 3500,
    air: 2,
    comp: [-3, 6, 0.003, 0.08],
    makeup: 5.8,
    warm: 0.3,
    echo: { on: false, time: 0.5, feedback: 0.2, mix: 0.1 },
    reverb: { on: true, size: 1.2, mix: 0.08 },
  },
  ballad: {
    label: 'Ballad',
    lowcut: 80,
    mud: -1,
    mudHz: 320,
    pres: 2,
    presHz: 3000,
    air: 3.5,
    comp: [3, 2.5, 0.01, 0.25],
    makeup: 0.4,
    warm: 0.15,
    echo: { on: true, time: 1.5, feedback: 0.35, mix: 0.15 },
    reverb: { on: true, size: 4, mix: 0.35 },
  },
  podcast: {
    label: 'Podcast / voice-over',
    lowcut: 90,
    mud: -3,
    mudHz: 250,
    pres: 3,
    presHz: 3000,
    air: 1,
    comp: [-2, 5, 0.005, 0.15],
    makeup: 5.1,
    warm: 0.1,
    echo: { on: false, time: 0.5, feedback: 0.2, mix: 0.1 },
    reverb: { on: false, size: 1, mix: 0.1 },
  },
};

/** The singer's level assumed for a track without decoded clips, dB. */
export const DEFAULT_VOCAL_LEVEL = -24;

/** The preset a key names; null for "off" and for a key not in the table. */
export function presetOf(key: string): VocalPreset | null {
  return Object.hasOwn(VOCAL_PRESETS, key) ? VOCAL_PRESETS[key as VocalPresetKey] : null;
}

/**
 * Chooses a preset on a track's settings: a real preset brings its echo and reverb, "off" leaves
 * them as they are.
 */
export function applyVocalPreset(fx: FxSettings, key: string): void {
  fx.vocal.preset = key;
  const preset = presetOf(key);
  if (!preset) return;
  fx.echo = { ...preset.echo };
  fx.reverb = { ...preset.reverb };
}

/** Every number of a vocal chain, in chain order. */
export interface VocalChainSettings {
  /** High-pass corner, Hz (Q 0.707). */
  readonly lowcutHz: number;
  /** Peaking cut at `mudHz` (Q 1). */
  readonly mudDb: number;
  readonly mudHz: number;
  /** Peaking lift at `presHz` (Q 0.8). */
  readonly presDb: number;
  readonly presHz: number;
  /** High shelf at 10 kHz. */
  readonly airDb: number;
  readonly threshold: number;
  readonly ratio: number;
  readonly attack: number;
  readonly release: number;
  /** The make-up gain the compressor adds by itself, dB, which the chain takes back out. */
  readonly builtInMakeupDb: number;
  /** Linear gain after the compressor: the preset's make-up with the built-in one removed. */
  readonly makeupGain: number;
  /** Saturation amount handed to `warmthCurve`. */
  readonly warmth: number;
}

export const VOCAL_KNEE_DB = 6;

/**
 * The chain of `preset` at amount `a` (0 … 1) for a singer at `levelDb`: at 0 it is flat (low cut
 * at 20 Hz, no compression, unity make-up) but for the gentlest saturation.
 */
export function vocalChainSettings(
  preset: VocalPreset,
  amount: number,
  levelDb = DEFAULT_VOCAL_LEVEL,
): VocalChainSettings {
  const a = Math.min(1, Math.max(0, amount));
  const [aboveLevel, ratio, attack, release] = preset.comp;
  // Relative to the singer's own level, so a quiet and a loud take are treated alike.
  const threshold = Math.min(0, Math.max(-60, (levelDb + aboveLevel) * a));
  const chainRatio = 1 + (ratio - 1) * a;
  // The compressor's automatic make-up: 0.6 × the reduction a full-scale signal gets.
  const builtInMakeupDb = 0.6 * -threshold * (1 - 1 / chainRatio);
  return {
    lowcutHz: 20 + (preset.lowcut - 20) * a,
    mudDb: preset.mud * a,
    mudHz: preset.mudHz,
    presDb: preset.pres * a,
    presHz: preset.presHz,
    airDb: preset.air * a,
    threshold,
    ratio: chainRatio,
    attack,
    release,
    builtInMakeupDb,
    makeupGain: 10 ** ((preset.makeup * a - builtInMakeupDb) / 20),
    warmth: preset.warm * a,
  };
}

const WARMTH_POINTS = 2048;

/**
 * The saturation curve over −1 … 1: tanh(k x) / k with k = 1 + 3 × amount. Its slope at 0 is 1,
 * so quiet sound keeps its level and only peaks are rounded off.
 */
export function warmthCurve(amount: number): Float32Array<ArrayBuffer> {
  const k = 1 + 3 * amount;
  const curve = new Float32Array(WARMTH_POINTS);
  for (let i = 0; i < WARMTH_POINTS; i++) curve[i] = Math.tanh(k * ((2 * i) / (WARMTH_POINTS - 1) - 1)) / k;
  return curve;
}
