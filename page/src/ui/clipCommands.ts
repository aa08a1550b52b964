// The Clip menu's commands, shared with the clip's context menu: pitch, fades, repeat,
// transition, reverse, its gain and pan lines, its track's vocal preset, and the clip's audio file.

import { addCommand, groupItems, type Invocation } from './commands';
import { fadeIcon } from './fadeIcons';
import { copyFileLocation, showInFolder } from './fileLocation';
import type { MenuEntry, MenuItem } from './menu';
import { selectedClip } from './menuLayout';
import { keyInfo } from '../audio/musicalKey';
import { clearClipPoints } from '../edit/clipLines';
import { hasFadeShape, removeFades, setFadeShape, type FadeEnd } from '../edit/fadeShapes';
import { setClipPitch } from '../edit/pitchAndReverse';
import { repeatSelection } from '../edit/repeat';
import { makeTransition } from '../edit/transition';
import { vocalPresetItems } from '../edit/vocalPreset';
import { toggleReverse } from '../edit/pitchAndReverse';
import { CURVES, type CurveName } from '../model/curves';
import { state } from '../model/project';
import { selectedClips } from '../model/selection';
import { sourceOf } from '../model/sourceTiming';

export const PITCH_CHOICES = [12, 7, 5, 2, 1, 0, -1, -2, -5, -7, -12] as const;
export const REPEAT_TIMES = [2, 4, 8, 16, 32] as const;
export const TRANSITION_BARS = [4, 8, 16, 32] as const;

/** "+2 semitones", "−1 semitone", "Original pitch"; with a known key, "  → 10A" after the shift. */
export function pitchLabel(semitones: number, key = selectedClipSource()?.key): string {
  if (semitones === 0) return 'Original pitch';
  const sign = semitones > 0 ? '+' : '−';
  const size = Math.abs(semitones);
  const label = `${sign}${size} semitone${size === 1 ? '' : 's'}`;
  const shifted = keyInfo(key, semitones);
  return shifted ? `${label}  → ${shifted.camelot}` : label;
}

function selectedClipSource() {
  const clip = selectedClip();
  return clip ? sourceOf(clip.sourceId) : undefined;
}

export function pitchItems(): MenuItem[] {
  const current = selectedClip()?.pitch ?? 0;
  return PITCH_CHOICES.map((st) => ({
    label: pitchLabel(st),
    checked: st === current,
    run: () => setClipPitch(st),
  }));
}

export function shapeItems(end: FadeEnd): MenuItem[] {
  const clips = selectedClips();
  return (Object.keys(CURVES) as CurveName[]).map((shape) => ({
    label: CURVES[shape].label,
    icon: fadeIcon(shape, end === 'out'),
    checked: hasFadeShape(end, shape, clips),
    run: () => setFadeShape(end, shape),
  }));
}

function fadeItems(): MenuEntry[] {
  return [
    { label: 'Fade in shape', sub: shapeItems('in') },
    { label: 'Fade out shape', sub: shapeItems('out') },
    { label: 'Remove fades', run: removeFades },
  ];
}

/** The song a library row's menu was opened for, else the selected clip's. */
function withClipSource(run: (src: NonNullable<ReturnType<typeof sourceOf>>) => void): (how: Invocation) => void {
  return (how) => {
    const src = how.song ?? selectedClipSource();
    if (src) run(src);
  };
}

export function addClipCommands(): void {
  addCommand({ id: 'clip.pitch', label: 'Pitch', place: [{ group: 'clip.shape' }], sub: pitchItems });
  addCommand({ id: 'clip.fades', label: 'Fades', place: [{ group: 'clip.shape' }], sub: fadeItems });
  addCommand({
    id: 'clip.repeat',
    label: 'Repeat',
    place: [{ group: 'clip.more' }],
    sub: () => REPEAT_TIMES.map((n) => ({ label: `${n} times in a row`, run: () => repeatSelection(n) })),
  });
  addCommand({
    id: 'clip.transition',
    label: 'Make transition',
    place: [{ group: 'clip.more' }],
    sub: () => TRANSITION_BARS.map((bars) => ({ label: `Over ${bars} bars`, run: () => makeTransition(bars) })),
  });
  addCommand({
    id: 'clip.reverse',
    // The label says what choosing it does, which follows the first selected clip.
    label: () => (selectedClips()[0]?.reverse ? 'Play forwards again' : 'Reverse (play backwards)'),
    place: [{ group: 'clip.more' }],
    run: toggleReverse,
  });
  addCommand({
    id: 'clip.clearGainPoints',
    label: 'Gain line: remove points',
    place: [{ group: 'clip.lines' }],
    run: () => clearClipPoints('gainPts'),
  });
  addCommand({
    id: 'clip.resetPan',
    label: 'Pan line: reset to centre',
    place: [{ group: 'clip.lines' }],
    run: () => clearClipPoints('panPts'),
  });
  // In the Vocal menu: the preset of the selected clip's track.
  addCommand({
    id: 'vocal.preset',
    label: 'Preset',
    place: [{ group: 'vocal.clean' }],
    sub: () => {
      const clip = selectedClip();
      const track = clip && state.tracks.find((t) => t.id === clip.trackId);
      return track ? vocalPresetItems(track) : [];
    },
  });
  addCommand({ id: 'clip.file', label: 'File', place: [{ group: 'clip.file' }], sub: () => groupItems('source.file') });
  addCommand({
    id: 'source.showInFolder',
    label: 'Show in folder',
    place: [{ group: 'source.file' }],
    run: withClipSource((src) => void showInFolder(src)),
  });
  addCommand({
    id: 'source.copyLocation',
    label: 'Copy file location',
    place: [{ group: 'source.file' }],
    run: withClipSource((src) => void copyFileLocation(src)),
  });
}
