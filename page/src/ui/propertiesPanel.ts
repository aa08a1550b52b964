// The properties panel: the selected clip's song (or the library's chosen song) with its file
// tempo, key, beat matching, the beat tools, and for clips their pitch, reverse and gain. It is
// rebuilt from the project after every edit; it keeps nothing of its own.

import { button, checkbox, el, numberField, range, rebuildKeepingField } from './dom';
import { copyFileLocation, fileLocation, showInFolder } from './fileLocation';
import { panelHooks } from './panelHooks';
import { beatMapNote, fadeHint, keyHint, placeHint, rateLine, tempoHint } from './propertyTexts';
import { pressedSlider, wireSlider } from './sliderGesture';
import type { KeyDisplay } from '../audio/musicalKey';
import {
  markBeat,
  measureTempo,
  nudgeClips,
  redetect,
  setBeatmatch,
  setSourceBpm,
  tapLabel,
  tapLabelChanged,
  tapTempo,
} from '../edit/beatMatching';
import { edit } from '../edit/editPath';
import { setClipPitch, toggleReverse } from '../edit/pitchAndReverse';
import { editor } from '../model/editor';
import { faderDb, faderGain, VOL_MAX_DB, VOL_MIN_DB } from '../model/faders';
import { fmtDb, stripExt } from '../model/formats';
import { afterEdit, onAfterEdit } from '../model/lifecycle';
import type { Clip } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Source } from '../model/source';
import { sourceOf } from '../model/sourceTiming';

/** What the panel shows: a song, and the selected clips of it (none for a library song). */
interface Subject {
  readonly src: Source;
  readonly clips: readonly Clip[];
}

/** The first selected clip in clip order with its song, else the library's chosen song. */
function subject(): Subject | null {
  const clips = selectedClips();
  if (clips.length > 0) {
    const src = sourceOf(clips[0]!.sourceId);
    return src ? { src, clips } : null;
  }
  const song = panelHooks.activeLibrarySong?.();
  return song ? { src: song, clips: [] } : null;
}

/** The Tap button shown now, whose text follows the taps. */
let tapButton: HTMLButtonElement | null = null;
/** A rebuild asked for while a slider of the panel is held waits for its release. */
let rebuildWaiting = false;

function region(): HTMLElement | null {
  return document.getElementById('props');
}

function noSubject(): Node[] {
  return [
    el('h3', { className: 'props-heading', text: 'Selection' }),
    el(
      'p',
      { className: 'props-hint' },
      'Drag a track from the library onto the timeline (or double-click it). Click a clip to see its tempo settings. Press ',
      el('b', { text: '?' }),
      ' for shortcuts.',
    ),
  ];
}

function row(...children: Array<Node | string | null | false>): HTMLElement {
  return el('div', { className: 'props-row' }, ...children);
}

function hint(text: string): HTMLElement {
  return el('p', { className: 'props-hint', text });
}

function labelled(text: string, control: HTMLInputElement, title?: string): HTMLLabelElement {
  return el('label', { className: 'props-check', title }, control, ` ${text}`);
}

function heading({ src, clips }: Subject): Node[] {
  const kind = clips.length === 0 ? 'Library file' : clips.length === 1 ? 'Clip' : `${clips.length} clips selected`;
  return [
    el('h3', { className: 'props-heading', text: kind }),
    el('div', { className: 'props-name', text: stripExt(src.name), title: src.name }),
  ];
}

function fileRow(src: Source): HTMLElement | null {
  const path = fileLocation(src);
  if (!path) return null;
  const shown = el('span', {
    className: 'props-path',
    text: path,
    title: `${path}\nClick to copy · 📂 shows it in its folder`,
  });
  shown.addEventListener('click', () => void copyFileLocation(src));
  return row(
    button('📂', 'Show in folder', () => void showInFolder(src), 'icon-btn'),
    shown,
  );
}

function tempoRows(src: Source): Node[] {
  const bpm = src.bpm || null;
  const scaled = (factor: number) => () => {
    if (src.bpm) setSourceBpm(src, src.bpm * factor);
  };
  const double = button('×2', 'Double', scaled(2));
  const halve = button('÷2', 'Halve', scaled(0.5));
  double.disabled = halve.disabled = bpm === null;
  return [
    row(
      el('span', { className: 'props-label', text: 'File tempo' }),
      numberField({ min: 20, max: 400, step: 0.01, value: bpm, name: 'bpm' }, (v) => setSourceBpm(src, v)),
      double,
      halve,
    ),
    hint(tempoHint(src)),
  ];
}

function keyTag(key: KeyDisplay): Array<Node | string> {
  return [el('span', { className: 'key-tag', text: key.camelot }), ` ${key.name}`];
}

function keyRow(src: Source, pitch: number): HTMLElement {
  const key = keyHint(src, pitch);
  if (key.kind === 'text') return hint(`Key: ${key.text}`);
  const shifted = key.shifted ? [' → ', ...keyTag(key.shifted), ' (pitched)'] : [];
  return el('p', { className: 'props-hint' }, 'Key: ', ...keyTag(key.own), ...shifted);
}

function beatToolRows({ src, clips }: Subject): Node[] {
  const mapper = button('🎯 Beatmapper…', 'Step-by-step beat mapping, including songs whose tempo drifts', () =>
    panelHooks.openBeatmapper?.(src),
  );
  mapper.disabled = !panelHooks.openBeatmapper;
  const mapped = beatMapNote(src);
  tapButton = button(tapLabel(), 'Tap along with the beat (T)', () =>
    tapTempo({ librarySong: clips.length === 0 ? src : null }),
  );
  const rows: Node[] = [
    el('h4', { className: 'props-subheading', text: 'Find the beat by hand' }),
    row(mapper, mapped && el('span', { className: 'props-note', text: mapped })),
    row(
      tapButton,
      button('Auto-detect', 'Go back to the automatically detected tempo and beat', () => redetect(src)),
    ),
  ];
  if (clips.length === 0) return rows;
  const nudge = (text: string, ms: number) =>
    button(text, `Nudge the selected clips by ${ms} ms`, () => nudgeClips(ms));
  rows.push(
    row(
      button('① Mark downbeat (D)', 'Put the playhead on a downbeat (beat 1 of a bar), then press D', () => markBeat()),
      button('② Measure (⇧D)', 'Put the playhead on a downbeat some bars later, then press Shift+D', () =>
        measureTempo(),
      ),
    ),
    row(
      el('span', { className: 'props-label', text: 'Nudge' }),
      nudge('−10ms', -10),
      nudge('−1', -1),
      nudge('+1', 1),
      nudge('+10ms', 10),
    ),
    hint("Yellow lines on the selected clip show where the file's beats are. Line them up with the grid."),
  );
  return rows;
}

function pitchRow(first: Clip): HTMLElement {
  const pitch = numberField(
    {
      min: -12,
      max: 12,
      step: 1,
      value: first.pitch ?? 0,
      name: 'pitch',
      title: 'Semitones up or down — the tempo stays the same',
    },
    (st) => setClipPitch(st),
  );
  return row(
    el('span', { className: 'props-label', text: 'Pitch' }),
    pitch,
    el('span', { text: 'semitones' }),
    labelled(
      'Reverse',
      checkbox(first.reverse === true, () => toggleReverse()),
      'Play the clip backwards',
    ),
  );
}

function gainRow(c: Clip): HTMLElement {
  const shown = el('span', { className: 'props-value', text: fmtDb(c.gain) });
  const slider = range({
    min: VOL_MIN_DB,
    max: VOL_MAX_DB,
    step: 0.1,
    value: faderDb(c.gain),
    title: 'Up to +12 dB · double-click for 0 dB',
  });
  wireSlider(slider, {
    move(db) {
      c.gain = faderGain(db);
      shown.textContent = fmtDb(c.gain);
      afterEdit({ view: true });
    },
    release(changed) {
      if (changed) afterEdit({ clips: true });
      else if (rebuildWaiting) renderProps();
    },
  });
  slider.addEventListener('dblclick', () => edit({ clips: true }, () => (c.gain = 1)));
  return row(el('span', { className: 'props-label', text: 'Clip gain' }), slider, shown);
}

function subjectRows(s: Subject): Node[] {
  const { src, clips } = s;
  const first = clips[0];
  const beatmatch = labelled(
    'Beat-match to project tempo',
    checkbox(src.beatmatch !== false, (on) => setBeatmatch(src, on)),
  );
  return [
    ...heading(s),
    fileRow(src),
    ...tempoRows(src),
    keyRow(src, first?.pitch ?? 0),
    beatmatch,
    el('p', { className: 'props-rate', text: rateLine(src, first?.startBeat ?? editor.playhead, editor.stretchMode) }),
    ...beatToolRows(s),
    first && pitchRow(first),
    clips.length === 1 && gainRow(first!),
    clips.length === 1 && hint(placeHint(first!)),
    clips.length === 1 && hint(fadeHint(first!)),
  ].filter((node): node is Node => !!node);
}

/**
 * Rebuilds the panel for the selection: after every edit, selection change and move of a clip
 * drag. A slider of the panel held under the pointer is left alone until its release.
 */
export function renderProps(): void {
  panelHooks.updateEditTools?.();
  const panel = region();
  if (!panel) return;
  const held = pressedSlider();
  if (held && panel.contains(held)) {
    rebuildWaiting = true;
    return;
  }
  rebuildWaiting = false;
  tapButton = null;
  const shown = subject();
  rebuildKeepingField(panel, () => (shown ? subjectRows(shown) : noSubject()));
}

/** Keeps the panel following the project; the returned function stops it. */
export function followProps(): () => void {
  const stops = [
    onAfterEdit('propertiesPanel', renderProps),
    tapLabelChanged.listen((label) => {
      if (tapButton) tapButton.textContent = label;
    }),
  ];
  return () => stops.forEach((stop) => stop());
}
