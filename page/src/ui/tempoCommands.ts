// The Tempo menu's commands, and the keys of the beat tools: tap tempo, marking a downbeat,
// measuring, and nudging clips.

import { addCommand } from './commands';
import { setStretchMode } from './editModes';
import { choiceItems } from './menuEntries';
import { selectedClip } from './menuLayout';
import { markBeat, measureTempo, nudgeClips, setBeatmatch, tapTempo } from '../edit/beatMatching';
import { setBpm } from '../edit/tempo';
import { editor, STRETCH_LABELS } from '../model/editor';
import type { Source } from '../model/source';
import { sourceOf } from '../model/sourceTiming';
import type { Clip } from '../model/project';

/** Nudges by these many milliseconds: "," and "." and, with Shift, finely. */
const NUDGE_MS = 10;
const FINE_NUDGE_MS = 1;

function clipAndSource(): { clip: Clip; src: Source } | null {
  const clip = selectedClip();
  const src = clip && sourceOf(clip.sourceId);
  return clip && src ? { clip, src } : null;
}

export function addTempoCommands(): void {
  addCommand({
    id: 'tempo.setProject',
    label: 'Set the project tempo…',
    place: [{ group: 'tempo.project' }],
    run: () => {
      const field = document.getElementById('bpmInput');
      if (!(field instanceof HTMLInputElement)) return;
      field.focus();
      field.select();
    },
  });
  addCommand({
    id: 'tempo.changes',
    label: 'Tempo changes',
    place: [{ group: 'tempo.project' }],
    sub: () => choiceItems(STRETCH_LABELS, editor.stretchMode, setStretchMode),
  });
  addCommand({
    id: 'tempo.beatmatch',
    label: () => (clipAndSource()?.src.beatmatch === false ? 'Turn beat-matching on' : 'Turn beat-matching off'),
    place: [{ group: 'tempo.clip' }],
    run: () => {
      const found = clipAndSource();
      if (found) setBeatmatch(found.src, found.src.beatmatch === false);
    },
  });
  addCommand({
    id: 'tempo.fromFile',
    label: "Set tempo here to this file's tempo",
    shown: () => !!clipAndSource()?.src.bpm,
    place: [{ group: 'tempo.clip' }],
    run: () => {
      const found = clipAndSource();
      if (found?.src.bpm) setBpm(found.src.bpm, true, found.clip.startBeat);
    },
  });

  addCommand({ id: 'tempo.tap', label: 'Tap tempo', keys: ['T'], run: () => tapTempo() });
  addCommand({ id: 'tempo.markDownbeat', label: 'Mark a downbeat', keys: ['D'], run: () => markBeat() });
  addCommand({ id: 'tempo.measure', label: 'Measure the tempo', keys: ['Shift+D'], run: () => measureTempo() });
  const nudges: Array<[string, string, number]> = [
    ['clips.nudgeEarlier', ',', -NUDGE_MS],
    ['clips.nudgeLater', '.', NUDGE_MS],
    ['clips.nudgeEarlierFine', 'Shift+,', -FINE_NUDGE_MS],
    ['clips.nudgeLaterFine', 'Shift+.', FINE_NUDGE_MS],
  ];
  for (const [id, key, ms] of nudges) {
    const label = `Nudge ${Math.abs(ms)} ms ${ms < 0 ? 'earlier' : 'later'}`;
    addCommand({ id, label, keys: [key], repeats: true, run: () => nudgeClips(ms) });
  }
}
