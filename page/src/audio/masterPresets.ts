// The loudness targets and the sounds that mastering offers; the export dialog lists their keys.
// WASM CONTRACT: mirrors dsp/src/master_presets.cpp. The page hands these values to the DSP core
// (dsp.ts), and its tests master through both the page and the native core and compare.

export type MasterTargetKey = 'off' | 'stream' | 'apple' | 'loud' | 'club';

export interface MasterTarget {
  /** Integrated loudness, LUFS. */
  lufs: number;
  /** True-peak limit, dBTP. */
  tp: number;
}

/** Where the finished file is going; `off` exports the mix as it is. */
export const MASTER_TARGETS: Readonly<Record<MasterTargetKey, MasterTarget | null>> = {
  off: null,
  stream: { lufs: -14, tp: -1 },
  apple: { lufs: -16, tp: -1 },
  loud: { lufs: -11, tp: -1 },
  club: { lufs: -9, tp: -0.5 },
};

export type EqType = 'hp' | 'lowshelf' | 'peak' | 'highshelf';

/** An EQ move: its type and frequency, with dB 0 and Q 0.707 when left out. */
export type EqMove = readonly [type: EqType, hz: number, db?: number, q?: number];

/** The glue compressor: threshold in dB above the mix's loudness, ratio, attack and release in s. */
export type GlueSettings = readonly [aboveLoudness: number, ratio: number, attack: number, release: number];

export interface MasterStyle {
  /** Applied in order. */
  eq: readonly EqMove[];
  comp: GlueSettings | null;
}

export type MasterStyleKey = 'clean' | 'warm' | 'bright' | 'punchy';

/** The sounds: clean only sets the loudness; the others add a gentle EQ and glue compression first. */
export const MASTER_STYLES: Readonly<Record<MasterStyleKey, MasterStyle>> = {
  clean: { eq: [], comp: null },
  warm: {
    eq: [
      ['hp', 25],
      ['lowshelf', 120, 1.5],
      ['peak', 3000, -0.8, 0.8],
      ['highshelf', 9000, -1],
    ],
    comp: [-3, 2, 0.03, 0.25],
  },
  bright: {
    eq: [
      ['hp', 25],
      ['peak', 300, -1, 0.9],
      ['highshelf', 10000, 2],
    ],
    comp: [-3, 2, 0.03, 0.25],
  },
  punchy: {
    eq: [
      ['hp', 25],
      ['lowshelf', 80, 2],
      ['peak', 400, -1.5, 0.9],
      ['highshelf', 9000, 1],
    ],
    comp: [-2, 3, 0.02, 0.15],
  },
};

/** The target of a key; null for `off` and for a key that is no target. */
export function masterTarget(key: string): MasterTarget | null {
  return Object.hasOwn(MASTER_TARGETS, key) ? MASTER_TARGETS[key as MasterTargetKey] : null;
}

/** The style of a key; a key that is no style counts as `clean`. */
export function masterStyleKey(key: string): MasterStyleKey {
  return Object.hasOwn(MASTER_STYLES, key) ? (key as MasterStyleKey) : 'clean';
}
