// Building the panels' elements. Every text goes in as text, never as markup: track names, file
// names and paths come from projects and from disk, and the page holds the bridge to the host.

export interface ElementOptions {
  className?: string | undefined;
  text?: string | undefined;
  title?: string | undefined;
}

type Child = Node | string | null | false | undefined;

/** A new element with its class, text, tooltip and children (null and false are left out). */
export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  options: ElementOptions = {},
  ...children: Child[]
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (options.className) element.className = options.className;
  if (options.title) element.title = options.title;
  if (options.text !== undefined) element.textContent = options.text;
  for (const child of children) if (child) element.append(child);
  return element;
}

/** A button that runs `run` when clicked. */
export function button(text: string, title: string, run: () => void, className?: string): HTMLButtonElement {
  const b = el('button', { text, title, className });
  b.type = 'button';
  b.addEventListener('click', run);
  return b;
}

export interface RangeOptions {
  min: number;
  max: number;
  step: number;
  value: number;
  title?: string | undefined;
  className?: string | undefined;
}

export function range({ min, max, step, value, title, className }: RangeOptions): HTMLInputElement {
  const input = el('input', { title, className });
  input.type = 'range';
  input.min = String(min);
  input.max = String(max);
  input.step = String(step);
  input.value = String(value);
  return input;
}

export function checkbox(checked: boolean, change: (checked: boolean) => void): HTMLInputElement {
  const box = el('input');
  box.type = 'checkbox';
  box.checked = checked;
  box.addEventListener('change', () => change(box.checked));
  return box;
}

export interface NumberFieldOptions {
  min: number;
  max: number;
  step: number;
  /** What the field shows; null for nothing. */
  value: number | null;
  title?: string | undefined;
  /** Names the field so a rebuild can give it back its focus and what was typed. */
  name: string;
}

/**
 * A number field that hands a typed number to `commit` when editing ends (Enter, or leaving the
 * field). An empty field or one without a number changes nothing and shows the value again, as
 * does Escape.
 */
export function numberField(options: NumberFieldOptions, commit: (value: number) => void): HTMLInputElement {
  const field = el('input', { title: options.title, className: 'num-field' });
  field.type = 'number';
  field.min = String(options.min);
  field.max = String(options.max);
  field.step = String(options.step);
  field.defaultValue = options.value === null ? '' : String(options.value);
  field.dataset.field = options.name;
  field.addEventListener('change', () => {
    const typed = field.value.trim() === '' ? NaN : field.valueAsNumber;
    // Shows the value again; a commit that changes the project rebuilds the panel anyway, and
    // the field that ended its editing does not ask for the focus back.
    field.value = field.defaultValue;
    delete field.dataset.field;
    if (Number.isFinite(typed)) commit(typed);
    field.dataset.field = options.name;
  });
  leaveOnKeys(field);
  return field;
}

/** Enter ends a field's editing; Escape ends it showing the field's value again. */
export function leaveOnKeys(field: HTMLInputElement): void {
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') field.blur();
    if (event.key === 'Escape') {
      field.value = field.defaultValue;
      field.blur();
    }
  });
}

/**
 * Rebuilds `region` with `build`, giving a field that had the keyboard focus (named by
 * data-field) its focus back, with what was typed and not yet committed: a rebuild for another
 * reason (a song's analysis finishing) must not take a half-typed tempo away.
 */
export function rebuildKeepingField(region: HTMLElement, build: () => Node[]): void {
  const active = document.activeElement;
  const typing =
    active instanceof HTMLInputElement && region.contains(active) && active.dataset.field
      ? { name: active.dataset.field, typed: active.value !== active.defaultValue ? active.value : null }
      : null;
  region.replaceChildren(...build());
  if (!typing) return;
  const again = region.querySelector<HTMLInputElement>(`input[data-field="${typing.name}"]`);
  if (!again) return;
  if (typing.typed !== null) again.value = typing.typed;
  again.focus();
}
