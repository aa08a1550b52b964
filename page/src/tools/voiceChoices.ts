// The voice dialogs' choices as the tools take them: the auto-tune speed, the clean-up tool's
// arguments, the harmony voices' pans and the voice changer's pitch steps.

/** Auto-tune's "Effect" slider (0 natural … 100 robotic) as the time a note takes to be pulled in tune. */
export function tuneSpeedMs(effect: number): number {
  return Math.round(400 * (1 - effect / 100) ** 2);
}

export type NoiseLevel = 'off' | 'light' | 'medium' | 'strong';
export type RoomLevel = 'off' | 'light' | 'strong';

export interface CleanupChoices {
  readonly noise: NoiseLevel;
  readonly room: RoomLevel;
  /** dB the breaths are turned down by; 0 leaves them. */
  readonly breaths: 0 | 6 | 10 | 16;
  readonly plosives: boolean;
  readonly clicks: boolean;
}

export const NOTHING_TO_CLEAN = 'Choose at least one thing to clean up';

/** The clean-up tool's arguments, or null when every choice leaves the vocal as it is. */
export function cleanupArgs(c: CleanupChoices): string[] | null {
  if (c.noise === 'off' && c.room === 'off' && c.breaths === 0 && !c.plosives && !c.clicks) return null;
  return [
    '--noise',
    c.noise,
    '--room',
    c.room,
    '--breaths',
    String(c.breaths),
    ...(c.plosives ? ['--plosives'] : []),
    ...(c.clicks ? ['--clicks'] : []),
  ];
}

const SPREAD = 0.6;
const DOUBLE_PAN = 0.7;

export const isDouble = (voice: string) => voice.startsWith('dbl');

/**
 * The pan of each voice, in the order given: harmonies spread evenly from left to right when
 * `spread` is on (a lone one in the middle), doubles hard apart, the first on the left.
 */
export function harmonyPans(voices: readonly string[], spread: boolean): number[] {
  const harmonies = voices.filter((v) => !isDouble(v)).length;
  let harmony = 0;
  let double = 0;
  return voices.map((voice) => {
    if (isDouble(voice)) return double++ % 2 === 0 ? -DOUBLE_PAN : DOUBLE_PAN;
    const at = harmony++;
    if (!spread || harmonies < 2) return 0;
    return -SPREAD + (2 * SPREAD * at) / (harmonies - 1);
  });
}

/** The voice changer's pitch choices in semitones: whole octaves only while the key is kept. */
export function pitchSteps(keepKey: boolean): number[] {
  const all = Array.from({ length: 49 }, (_, i) => i - 24);
  return keepKey ? all.filter((p) => p % 12 === 0) : all;
}
