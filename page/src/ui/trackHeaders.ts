// The track headers: one per track in the column left of the lanes, as tall as its lane, with the
// track's number, name, mute, solo, effects and automation buttons, meter, volume and pan. The
// column is rebuilt from the project; while one of its sliders is held it is updated in place,
// since a rebuild would take the slider from under the pointer.

import { envMenuItems } from './automationMenu';
import { trackColor } from './colors';
import { button, el, leaveOnKeys, range, rebuildKeepingField } from './dom';
import { updateEmptyHint } from './emptyHint';
import { toggleFx } from './effectsPanel';
import { wireHeaderPointer } from './headerGestures';
import { showMenu } from './menu';
import { MASTER_METER } from '../audio/playback';
import { meterList, setMetersLive } from './meterList';
import { panelHooks } from './panelHooks';
import { sizeHeaders } from './scrolling';
import { pressedSlider, wireSlider } from './sliderGesture';
import {
  centrePan,
  movePan,
  pressVolume,
  renameTrack,
  resetVolume,
  toggleMute,
  toggleSolo,
  type VolumeMove,
} from '../edit/trackMixer';
import { actOn, deleteTrack, duplicateTrack } from '../edit/tracks';
import { editor } from '../model/editor';
import { fxActive, fxOf } from '../model/effects';
import { faderDb, VOL_MAX_DB, VOL_MIN_DB } from '../model/faders';
import { fmtDb, fmtPan } from '../model/formats';
import { onAfterEdit, type EditNews } from '../model/lifecycle';
import { state, type Track } from '../model/project';

/** A rebuild asked for while a header slider is held waits for its release. */
let rebuildWaiting = false;

function column(): HTMLElement | null {
  return document.getElementById('headers');
}

function headerOf(id: string): HTMLElement | null {
  return column()?.querySelector<HTMLElement>(`.track-header[data-track-id="${CSS.escape(id)}"]`) ?? null;
}

function lit(b: HTMLButtonElement, on: boolean): HTMLButtonElement {
  b.classList.toggle('on', on);
  return b;
}

function nameField(t: Track): HTMLInputElement {
  const field = el('input', { className: 'th-name', title: t.name });
  field.type = 'text';
  field.value = field.defaultValue = t.name;
  field.spellcheck = false;
  field.dataset.field = `name:${t.id}`;
  field.addEventListener('change', () => {
    const typed = field.value;
    // Shows the name again; a rename rebuilds the headers anyway.
    field.value = t.name;
    renameTrack(t, typed);
  });
  leaveOnKeys(field);
  return field;
}

function topRow(t: Track, i: number): HTMLElement {
  const auto = button(
    '∿',
    'Automation: draw volume, pan, filter… changes over time',
    () => {
      const at = auto.getBoundingClientRect();
      showMenu(at.left, at.bottom, envMenuItems(t));
    },
    'th-btn th-auto',
  );
  const fx = button('FX', 'Filter, bass, treble, echo & reverb', () => toggleFx(t, fx), 'th-btn th-fx');
  fx.dataset.fxButton = t.id;
  return el(
    'div',
    { className: 'th-top' },
    el('span', { className: 'th-num', text: String(i + 1) }),
    nameField(t),
    lit(
      button('M', 'Mute', () => toggleMute(t), 'th-btn th-mute'),
      t.mute,
    ),
    lit(
      button('S', 'Solo', () => toggleSolo(t), 'th-btn th-solo'),
      t.solo,
    ),
    lit(fx, fxActive({ fx: fxOf(t) })),
    lit(auto, !!t.envShow),
    button('⧉', 'Duplicate track', () => duplicateTrack(t), 'th-btn'),
    button('✕', 'Delete track', () => deleteTrack(t), 'th-btn'),
  );
}

function meterRow(t: Track): HTMLElement {
  const meter = el('canvas', { className: 'th-meter' });
  meterList.set(t.id, meter);
  return el('div', { className: 'th-out' }, el('span', { className: 'th-label', text: 'Out' }), meter);
}

/** Shows `t`'s volume on its header without rebuilding it. */
function showVolume(t: Track): void {
  const header = headerOf(t.id);
  const slider = header?.querySelector<HTMLInputElement>('.th-vol input');
  const value = header?.querySelector('.th-vol .th-value');
  if (slider) slider.value = String(faderDb(t.volume));
  if (value) value.textContent = fmtDb(t.volume);
}

/**
 * Shows `t`'s volume, mute and effects switch on its built header, in place: a controller moves
 * them many times a frame, and a rebuild would also drop a slider held under the pointer.
 */
export function showTrackMix(t: Track): void {
  showVolume(t);
  const header = headerOf(t.id);
  const mute = header?.querySelector<HTMLButtonElement>('.th-mute');
  const fx = header?.querySelector<HTMLButtonElement>('.th-fx');
  if (mute) lit(mute, t.mute);
  if (fx) lit(fx, fxActive({ fx: fxOf(t) }));
}

function volumeRow(t: Track): HTMLElement {
  const slider = range({
    min: VOL_MIN_DB,
    max: VOL_MAX_DB,
    step: 0.1,
    value: faderDb(t.volume),
    title: 'Track volume — double-click for 0 dB',
  });
  let move: VolumeMove | null = null;
  wireSlider(slider, {
    press() {
      move = pressVolume(t);
    },
    move(db) {
      (move ?? (move = pressVolume(t)))(db);
      for (const track of actOn(t)) showVolume(track);
    },
    release() {
      move = null;
      if (rebuildWaiting) renderHeaders();
    },
  });
  slider.addEventListener('dblclick', () => resetVolume(t));
  return el(
    'div',
    { className: 'th-vol' },
    el('span', { className: 'th-label', text: 'Vol:' }),
    slider,
    el('span', { className: 'th-value', text: fmtDb(t.volume) }),
  );
}

function panRow(t: Track): HTMLElement {
  const value = el('span', { className: 'th-value', text: fmtPan(t.pan) });
  const slider = range({ min: -1, max: 1, step: 0.01, value: t.pan, title: 'Pan — double-click to center' });
  wireSlider(slider, {
    move(pan, dragged) {
      movePan(t, pan, dragged);
      slider.value = String(t.pan);
      value.textContent = fmtPan(t.pan);
    },
    release() {
      if (rebuildWaiting) renderHeaders();
    },
  });
  slider.addEventListener('dblclick', () => centrePan(t));
  return el('div', { className: 'th-pan' }, el('span', { className: 'th-label', text: 'Pan:' }), slider, value);
}

function resizeStrip(i: number, columnEl: HTMLElement): HTMLElement {
  const strip = el('div', { className: 'th-resize', title: 'Drag to resize the track · double-click to reset' });
  strip.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    panelHooks.startTrackResize?.(i, event.clientY - columnEl.getBoundingClientRect().top);
  });
  strip.addEventListener('dblclick', () => panelHooks.resetTrackHeight?.(i));
  return strip;
}

function header(t: Track, i: number, several: boolean, columnEl: HTMLElement): HTMLElement {
  // The header's own box is the size the rows are fitted to, so its padding sits inside a body.
  const root = el(
    'div',
    { className: 'track-header' },
    el('div', { className: 'th-body' }, topRow(t, i), meterRow(t), volumeRow(t), panRow(t)),
    el('div', { className: 'th-color' }),
    resizeStrip(i, columnEl),
  );
  root.dataset.trackId = t.id;
  root.style.setProperty('--track-color', trackColor(t, i));
  markHeader(root, t, several);
  wireHeaderPointer(root, t, columnEl);
  return root;
}

/** What the selection, the focus and the shown lane change on a built header. */
function markHeader(root: HTMLElement, t: Track, several: boolean): void {
  root.classList.toggle('focused', t.id === editor.focusTrackId);
  root.classList.toggle('selected', several && editor.trackSel.has(t.id));
  const auto = root.querySelector<HTMLButtonElement>('.th-auto');
  if (auto) lit(auto, !!t.envShow);
}

/**
 * Brings the built headers up to the selection, the focus, the shown lanes, the heights and the
 * scroll, without a rebuild: a click on a clip changes the selection, and rebuilding the whole
 * column for it would cost a page layout per click in a large project.
 */
function markHeaders(): void {
  const several = editor.trackSel.size > 1;
  for (const t of state.tracks) {
    const root = headerOf(t.id);
    if (root) markHeader(root, t, several);
  }
  sizeHeaders();
}

/**
 * Rebuilds the header column from the project: the headers, their meters in the meter list
 * (those of the old headers leave it), their heights and the column's scroll, and the empty
 * project's hint. A header slider held under the pointer defers the rebuild to its release.
 */
export function renderHeaders(): void {
  const columnEl = column();
  if (!columnEl) return;
  const held = pressedSlider();
  if (held && columnEl.contains(held)) {
    rebuildWaiting = true;
    return;
  }
  rebuildWaiting = false;
  for (const id of meterList.keys()) if (id !== MASTER_METER) meterList.delete(id);
  const several = editor.trackSel.size > 1;
  rebuildKeepingField(columnEl, () => state.tracks.map((t, i) => header(t, i, several, columnEl)));
  sizeHeaders();
  updateEmptyHint();
  setMetersLive(true);
}

/** Keeps the headers following the project; the returned function stops it. */
export function followHeaders(): () => void {
  return onAfterEdit('headers', (news: EditNews) => {
    // The tracks and their mixer settings are what the headers are built from.
    if (news.tracks || news.mix) renderHeaders();
    else if (news.selection || news.view) markHeaders();
  });
}
