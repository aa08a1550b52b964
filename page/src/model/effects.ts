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

/** The track header lights its effects button: something of the chain changes the sound. */
export function fxActive({ fx }: { readonly fx: FxSettings }): boolean {
  return (
    fx.echo.on || fx.reverb.on || fx.filter !== 0 || fx.eq.bass !== 0 || fx.eq.treble !== 0 || fx.vocal.preset !== 'off'
  );
}

/** The echo times offered, in beats, in menu order. */
export const ECHO_TIMES: ReadonlyArray<{ readonly beats: number; readonly label: string }> = [
  { beats: 0.25, label: '1/16' },
  { beats: 0.5, label: '1/8' },
  { beats: 0.75, label: '1/8 dotted' },
  { beats: 1, label: '1/4 (1 beat)' },
  { beats: 1.5, label: '1/4 dotted' },
  { beats: 2, label: '1/2 (2 beats)' },
  { beats: 4, label: '1 bar' },
];

/**
 * The DJ filter position as shown: "Off", "Low-pass 40%", "High-pass 25%"; `short` for the
 * effects panel's narrow rows: "LP 40%", "HP 25%".
 */
export function fmtFilter(f: number, short = false): string {
  if (Math.abs(f) < 0.005) return 'Off';
  const side = f < 0 ? (short ? 'LP' : 'Low-pass') : short ? 'HP' : 'High-pass';
  return `${side} ${Math.round(Math.abs(f) * 100)}%`;
}
