// The key and scale lists of auto-tune and harmonies, preset from the song's detected key, else
// from the key most of the project's clips are in, else left on the scale that needs no key.

import { KEY_NAMES, type KeyRecord } from '../audio/musicalKey';
import { editor } from '../model/editor';
import { state } from '../model/project';
import type { Source } from '../model/source';
import type { VoiceScale } from '../bridge/voice';
import { choiceList, type Choice } from './toolForm';

export const KEY_CHOICES: readonly Choice[] = KEY_NAMES.map((name, pc) => [String(pc), name]);

/** "A minor". */
export function keyText(key: KeyRecord): string {
  return `${KEY_NAMES[key.pc]} ${key.mode}`;
}

/** The key most clips of the project are in, leaving out `leaveOut`'s clips; null when none is known. */
export function projectKeyGuess(leaveOut: Source): KeyRecord | null {
  const counts = new Map<string, { key: KeyRecord; n: number }>();
  for (const clip of state.clips) {
    const key = clip.sourceId === leaveOut.id ? null : editor.sources.get(clip.sourceId)?.key;
    if (!key) continue;
    const id = `${key.pc} ${key.mode}`;
    const seen = counts.get(id) ?? { key, n: 0 };
    seen.n++;
    counts.set(id, seen);
  }
  let best: { key: KeyRecord; n: number } | null = null;
  for (const seen of counts.values()) if (!best || seen.n > best.n) best = seen;
  return best?.key ?? null;
}

/** Presets the lists and says where the key came from. */
export function fillKeyControls(
  keyList: HTMLSelectElement,
  scaleList: HTMLSelectElement,
  info: HTMLElement,
  src: Source,
  noKeyScale = 'chromatic',
  noKeyText = 'No key was found for this song: pick one, or leave the scale on Chromatic.',
): void {
  const own = src.key ?? null;
  const key = own ?? projectKeyGuess(src);
  if (!key) {
    scaleList.value = noKeyScale;
    info.textContent = noKeyText;
    return;
  }
  keyList.value = String(key.pc);
  scaleList.value = key.mode;
  info.textContent = own ? `The song is in ${keyText(key)}.` : `Most of the project is in ${keyText(key)}.`;
}

/** The key list, the scale list and the line that says where the key came from. */
export interface KeyControls {
  readonly key: HTMLSelectElement;
  readonly scale: HTMLSelectElement;
  readonly info: HTMLElement;
}

/** The controls with ids `{prefix}Key`, `{prefix}Scale`, `{prefix}KeyInfo`; the third scale needs no key. */
export function keyControls(prefix: string, chromaticText: string, scale: VoiceScale): KeyControls {
  const info = document.createElement('div');
  info.id = `${prefix}KeyInfo`;
  info.className = 'tool-notice';
  const scales: Choice[] = [
    ['major', 'Major'],
    ['minor', 'Minor'],
    ['chromatic', chromaticText],
  ];
  return {
    key: choiceList(`${prefix}Key`, KEY_CHOICES, '0'),
    scale: choiceList(`${prefix}Scale`, scales, scale),
    info,
  };
}

export interface ChosenKey {
  readonly key: number;
  readonly scale: VoiceScale;
  /** "A minor", or "chromatic". */
  readonly label: string;
  /** The key of a result: the song's own for "chromatic", else the chosen one. */
  readonly resultKey: KeyRecord | null;
}

export function chosenKey(controls: KeyControls, src: Source): ChosenKey {
  const key = Number(controls.key.value);
  const scale = controls.scale.value as VoiceScale;
  if (scale === 'chromatic') return { key, scale, label: 'chromatic', resultKey: src.key ?? null };
  return { key, scale, label: keyText({ pc: key, mode: scale }), resultKey: { pc: key, mode: scale } };
}
