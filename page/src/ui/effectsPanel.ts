// The effects panel: a small floating panel beside a track's FX button with its vocal preset,
// tone, DJ filter, echo and reverb. One panel at a time; it follows the project while open and
// closes when its track goes.

import { checkbox, el, range } from './dom';
import { pressedSlider, wireSlider } from './sliderGesture';
import { edit } from '../edit/editPath';
import { setVocalPreset } from '../edit/vocalPreset';
import { ECHO_TIMES, fmtFilter, fxOf, type FxSettings } from '../model/effects';
import { fmtPercent, fmtSignedDb } from '../model/formats';
import { afterEdit, onAfterEdit } from '../model/lifecycle';
import { state, type Track } from '../model/project';
import { presetOf, VOCAL_PRESETS } from '../model/vocalPresets';

const WIDTH = 280;
/** The panel keeps this far from its button and from the window's edges. */
const MARGIN = 8;
/** While dragged, the Filter slider is off this close to its centre. */
const FILTER_NOTCH = 0.04;

interface Open {
  readonly trackId: string;
  readonly element: HTMLElement;
  /** Where the panel wants its top: the button's top − 8, kept inside the window as it grows. */
  readonly top: number;
}

let open: Open | null = null;
/** A rebuild asked for while a slider of the panel is held waits for its release. */
let rebuildWaiting = false;

/** The track whose effects panel is open, or null. */
export function fxTrackId(): string | null {
  return open?.trackId ?? null;
}

function liveTrack(id: string): Track | undefined {
  return state.tracks.find((t) => t.id === id);
}

interface SliderSpec {
  readonly label: string;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly title?: string;
  readonly get: (fx: FxSettings) => number;
  readonly set: (fx: FxSettings, v: number) => void;
  readonly format: (v: number) => string;
  /** Moves are heard at once; otherwise the change needs new nodes and waits for the release. */
  readonly live: boolean;
  /** While dragged, values this close to 0 are 0. */
  readonly notch?: number;
  /** A double-click puts it back to 0. */
  readonly resets?: boolean;
}

function slider(t: Track, spec: SliderSpec): HTMLElement {
  const fx = fxOf(t);
  const shown = el('span', { className: 'fx-value', text: spec.format(spec.get(fx)) });
  const input = range({ min: spec.min, max: spec.max, step: spec.step, value: spec.get(fx), title: spec.title });
  wireSlider(input, {
    move(v, dragged) {
      const value = spec.notch && dragged && Math.abs(v) <= spec.notch ? 0 : v;
      spec.set(fx, value);
      input.value = String(value);
      shown.textContent = spec.format(value);
      if (spec.live) afterEdit({ mix: true });
    },
    release(changed) {
      if (changed) afterEdit({ mix: true });
      else if (rebuildWaiting) renderFx();
    },
  });
  if (spec.resets) input.addEventListener('dblclick', () => edit({ mix: true }, () => spec.set(fx, 0)));
  return el('div', { className: 'fx-row' }, el('span', { className: 'fx-label', text: spec.label }), input, shown);
}

function choice(
  label: string,
  options: ReadonlyArray<{ value: string; label: string }>,
  current: string,
  change: (value: string) => void,
): HTMLElement {
  const select = el('select', { className: 'fx-select' });
  for (const option of options) select.append(new Option(option.label, option.value));
  select.value = current;
  select.addEventListener('change', () => change(select.value));
  return el('div', { className: 'fx-row' }, el('span', { className: 'fx-label', text: label }), select);
}

/** A section; `on` is its heading's check box, if it has one. Dimmed while its effect is off. */
function section(
  title: string,
  note: string | null,
  active: boolean,
  on: HTMLInputElement | null,
  ...rows: HTMLElement[]
): HTMLElement {
  const heading = on
    ? el('label', { className: 'fx-heading' }, on, ` ${title}`)
    : el('div', { className: 'fx-heading', text: title });
  return el(
    'section',
    { className: active ? 'fx-section' : 'fx-section dim' },
    heading,
    note && el('div', { className: 'fx-note', text: note }),
    ...rows,
  );
}

/** An effect switched on or off: one undo step. */
function switchOn(set: () => void): void {
  edit({ mix: true }, set);
}

function percent(
  label: string,
  max: number,
  get: SliderSpec['get'],
  set: SliderSpec['set'],
  extra: Partial<SliderSpec> = {},
): SliderSpec {
  return { label, min: 0, max, step: 0.01, get, set, format: fmtPercent, live: true, ...extra };
}

function sections(t: Track): HTMLElement[] {
  const fx = fxOf(t);
  const preset = presetOf(fx.vocal.preset);
  const presets = [
    { value: 'off', label: 'None' },
    ...Object.entries(VOCAL_PRESETS).map(([value, p]) => ({ value, label: p.label })),
  ];
  const shelf = (label: string, band: 'bass' | 'treble'): SliderSpec => ({
    label,
    min: -15,
    max: 15,
    step: 0.5,
    get: (f) => f.eq[band],
    set: (f, v) => (f.eq[band] = v),
    format: fmtSignedDb,
    live: true,
    resets: true,
  });
  const echoTimes = ECHO_TIMES.map((e) => ({ value: String(e.beats), label: e.label }));
  return [
    section(
      'Vocal preset',
      'also sets the echo and reverb',
      preset !== null,
      null,
      choice('Style', presets, preset ? fx.vocal.preset : 'off', (key) => setVocalPreset(t, key)),
      slider(
        t,
        percent(
          'Amount',
          1,
          (f) => f.vocal.amount,
          (f, v) => (f.vocal.amount = v),
          { live: false, title: 'How strongly the preset is applied' },
        ),
      ),
    ),
    section(
      'Tone',
      'double-click a slider to reset',
      fx.filter !== 0 || fx.eq.bass !== 0 || fx.eq.treble !== 0,
      null,
      slider(t, {
        label: 'Filter',
        min: -1,
        max: 1,
        step: 0.01,
        title: 'Left: low-pass (muffled) · centre: off · right: high-pass (thin)',
        get: (f) => f.filter,
        set: (f, v) => (f.filter = v),
        format: (v) => fmtFilter(v, true),
        live: true,
        notch: FILTER_NOTCH,
        resets: true,
      }),
      slider(t, shelf('Bass', 'bass')),
      slider(t, shelf('Treble', 'treble')),
    ),
    section(
      'Echo',
      null,
      fx.echo.on,
      checkbox(fx.echo.on, (on) => switchOn(() => (fx.echo.on = on))),
      choice('Time', echoTimes, String(fx.echo.time), (beats) =>
        edit({ mix: true }, () => (fx.echo.time = Number(beats))),
      ),
      slider(
        t,
        percent(
          'Repeats',
          0.9,
          (f) => f.echo.feedback,
          (f, v) => (f.echo.feedback = v),
        ),
      ),
      slider(
        t,
        percent(
          'Amount',
          1,
          (f) => f.echo.mix,
          (f, v) => (f.echo.mix = v),
        ),
      ),
    ),
    section(
      'Reverb',
      null,
      fx.reverb.on,
      checkbox(fx.reverb.on, (on) => switchOn(() => (fx.reverb.on = on))),
      slider(t, {
        label: 'Size',
        min: 0.3,
        max: 8,
        step: 0.1,
        get: (f) => f.reverb.size,
        set: (f, v) => (f.reverb.size = v),
        format: (v) => `${v.toFixed(1)} s`,
        live: false,
      }),
      slider(
        t,
        percent(
          'Amount',
          1,
          (f) => f.reverb.mix,
          (f, v) => (f.reverb.mix = v),
        ),
      ),
    ),
  ];
}

/** Keeps the panel's top where it wants it, 8 px inside the window. */
function placeTop(o: Open): void {
  const room = innerHeight - o.element.offsetHeight - MARGIN;
  o.element.style.top = `${Math.max(MARGIN, Math.min(o.top, room))}px`;
}

/**
 * Rebuilds the open panel from its track, or closes it when the track is gone. A slider of the
 * panel held under the pointer defers the rebuild to its release.
 */
export function renderFx(): void {
  if (!open) return;
  const t = liveTrack(open.trackId);
  if (!t) return closeFx();
  const held = pressedSlider();
  if (held && open.element.contains(held)) {
    rebuildWaiting = true;
    return;
  }
  rebuildWaiting = false;
  const close = el('button', { className: 'fx-close', text: '✕', title: 'Close' });
  close.type = 'button';
  close.addEventListener('click', closeFx);
  open.element.replaceChildren(
    el('div', { className: 'fx-title' }, el('span', { text: `FX — ${t.name}` }), close),
    ...sections(t),
    el('p', {
      className: 'fx-note',
      text: 'Tone and effects apply to everything on this track. To effect just one part, split it off and move it to its own track.',
    }),
  );
  placeTop(open);
}

// A press outside the panel closes it, except on an FX button, which decides for itself.
function closeOnOutsidePress(event: Event): void {
  const target = event.target;
  if (!open || !(target instanceof Element)) return;
  if (open.element.contains(target) || target.closest('[data-fx-button]')) return;
  closeFx();
}

export function closeFx(): void {
  if (!open) return;
  open.element.remove();
  open = null;
  rebuildWaiting = false;
  removeEventListener('pointerdown', closeOnOutsidePress, true);
}

/** Opens the panel for `t` beside `button`: right of it, at most 8 px from the window's right. */
export function openFx(t: Track, button: Element): void {
  closeFx();
  const at = button.getBoundingClientRect();
  const element = el('div', { className: 'fx-panel' });
  element.style.width = `${WIDTH}px`;
  element.style.left = `${Math.max(MARGIN, Math.min(at.right + MARGIN, innerWidth - WIDTH - MARGIN))}px`;
  document.body.append(element);
  open = { trackId: t.id, element, top: at.top - MARGIN };
  addEventListener('pointerdown', closeOnOutsidePress, true);
  renderFx();
}

/** The FX button: closes the panel when it shows this track, else opens it for this track. */
export function toggleFx(t: Track, button: Element): void {
  if (open?.trackId === t.id) closeFx();
  else openFx(t, button);
}

/** Opens the panel beside `t`'s FX button (for menu entries). */
export function openTrackFx(t: Track): void {
  const button = document.querySelector(`[data-fx-button="${CSS.escape(t.id)}"]`);
  if (button) openFx(t, button);
}

/** Keeps an open panel following the project; the returned function stops it. */
export function followFx(): () => void {
  return onAfterEdit('headers', (news) => {
    if (news.tracks || news.mix) renderFx();
  });
}
