// The controls of the tool dialogs: labelled rows of lists, sliders with their value and boxes.

import { el } from '../ui/dom';

export type Choice = readonly [value: string, text: string];

export function choiceList(id: string, choices: readonly Choice[], value: string, tip = ''): HTMLSelectElement {
  const list = el('select', { title: tip });
  list.id = id;
  for (const [v, text] of choices) {
    const option = el('option', { text });
    option.value = v;
    list.append(option);
  }
  list.value = value;
  return list;
}

export function row(label: string, ...controls: Node[]): HTMLElement {
  return el('div', { className: 'tool-row' }, el('span', { className: 'tool-label', text: label }), ...controls);
}

export interface SliderSpec {
  readonly id: string;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly value: number;
  readonly tip?: string;
  /** The value's text beside the slider; without it, the ends' words say what the slider does. */
  readonly show?: (value: number) => string;
  /** The words at its low and high ends. */
  readonly ends?: readonly [string, string];
}

/** A slider and what it shows; read `slider.valueAsNumber`. */
export function slider(spec: SliderSpec): { slider: HTMLInputElement; view: HTMLElement } {
  const input = el('input', { title: spec.tip });
  input.type = 'range';
  input.id = spec.id;
  Object.assign(input, { min: String(spec.min), max: String(spec.max), step: String(spec.step) });
  input.value = String(spec.value);
  const shown = el('span', { className: 'tool-value' });
  const update = () => (shown.textContent = spec.show?.(input.valueAsNumber) ?? '');
  input.addEventListener('input', update);
  update();
  const [low, high] = spec.ends ?? ['', ''];
  const view = el(
    'span',
    { className: 'tool-slider' },
    low && el('span', { className: 'tool-end', text: low }),
    input,
    high && el('span', { className: 'tool-end', text: high }),
    spec.show && shown,
  );
  return { slider: input, view };
}

export function checkRow(
  id: string,
  label: string,
  checked: boolean,
  tip = '',
): { box: HTMLInputElement; view: HTMLElement } {
  const box = el('input');
  box.type = 'checkbox';
  box.id = id;
  box.checked = checked;
  return { box, view: el('label', { className: 'tool-check', title: tip }, box, label) };
}
