// Choosing a track's vocal preset: one undo step that brings the preset's echo and reverb along.

import { edit } from './editPath';
import { toast } from '../model/messages';
import type { Track } from '../model/project';
import { applyVocalPreset, presetOf, VOCAL_PRESETS } from '../model/vocalPresets';

export function setVocalPreset(t: Track, key: string): void {
  edit({ mix: true }, () => applyVocalPreset(t.fx, key));
  const preset = presetOf(key);
  toast(
    preset
      ? `"${preset.label}" vocal preset on "${t.name}" — adjust it with the FX button`
      : `Vocal preset off on "${t.name}"`,
  );
}

export interface PresetChoice {
  readonly label: string;
  readonly checked: boolean;
  readonly run: () => void;
}

/** "None" and the presets in menu order, the track's choice checked. */
export function vocalPresetItems(t: Track): PresetChoice[] {
  const current = t.fx.vocal.preset;
  const none = { label: 'None', checked: !presetOf(current), run: () => setVocalPreset(t, 'off') };
  return [
    none,
    ...Object.entries(VOCAL_PRESETS).map(([key, preset]) => ({
      label: preset.label,
      checked: key === current,
      run: () => setVocalPreset(t, key),
    })),
  ];
}
