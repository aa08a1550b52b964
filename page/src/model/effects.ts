// A track's effect settings: the record a new track gets, and the repair of older records.

export type VocalPreset = string;

export interface FxSettings {
  /** Shelf gains in dB. */
  eq: { bass: number; treble: number };
  /** −1 fully low-pass … 0 off … +1 fully high-pass. */
  filter: number;
  /** `time` in beats. */
  echo: { on: boolean; time: number; feedback: number; mix: number };
  /** `size` in seconds. */
  reverb: { on: boolean; size: number; mix: number };
  vocal: { preset: VocalPreset; amount: number };
}

export function defaultFx(): FxSettings {
  return {
    eq: { bass: 0, treble: 0 },
    filter: 0,
    echo: { on: false, time: 0.75, feedback: 0.4, mix: 0.35 },
    reverb: { on: false, size: 2.5, mix: 0.3 },
    vocal: { preset: 'off', amount: 1 },
  };
}

/**
 * The track's settings, completed in place: records saved before tone, filter and vocal
 * settings existed lack them.
 */
export function fxOf(track: { fx?: Partial<FxSettings> | undefined }): FxSettings {
  const fx = track.fx;
  if (!fx) return (track.fx = defaultFx());
  fx.eq ??= { bass: 0, treble: 0 };
  fx.filter ??= 0;
  fx.vocal ??= { preset: 'off', amount: 1 };
  return fx as FxSettings;
}
