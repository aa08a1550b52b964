// The buttons of the toolbar and the transport bar that run commands. Each row is an element
// marked `data-button-row` in index.html; the commands placed in it (ui/commands.ts) become its
// buttons, greyed while disabled and lit while checked.

import { isEnabled, onCommandsChanged, rowButtons, type ButtonPlace, type Command } from './commands';

const shown = new Map<HTMLButtonElement, { cmd: Command; button: ButtonPlace }>();

const now = (value: string | (() => string)) => (typeof value === 'function' ? value() : value);

function buttonFor(cmd: Command, button: ButtonPlace): HTMLButtonElement {
  const el = document.createElement('button');
  el.type = 'button';
  el.id = button.id;
  el.textContent = now(button.text);
  el.title = now(button.tip);
  el.dataset.command = cmd.id;
  if (button.narrow) el.className = 'narrow';
  if (button.opensMenu) el.dataset.menuAnchor = '';
  el.addEventListener('click', (event) => {
    if (isEnabled(cmd)) cmd.run?.({ via: 'button', shift: event.shiftKey, anchor: el.getBoundingClientRect() });
  });
  return el;
}

function fillRows(): void {
  shown.clear();
  for (const row of document.querySelectorAll<HTMLElement>('[data-button-row]')) {
    const buttons = rowButtons(row.id).map((placed) => {
      const el = buttonFor(placed.cmd, placed.button);
      shown.set(el, placed);
      return el;
    });
    row.replaceChildren(...buttons);
    row.hidden = buttons.length === 0;
  }
  updateEditTools();
}

/**
 * Greys the buttons whose commands are disabled now, lights those whose commands are checked,
 * hides those not shown now, and shows the texts and tooltips that follow the state: after every
 * edit (the properties panel's rebuild), after a copy, when playback starts or stops.
 */
export function updateEditTools(): void {
  for (const [el, { cmd, button }] of shown) {
    el.disabled = !isEnabled(cmd);
    el.hidden = !(cmd.shown?.() ?? true);
    if (typeof button.text === 'function') el.textContent = button.text();
    if (typeof button.tip === 'function') el.title = button.tip();
    const lit = button.lit ?? cmd.checked;
    if (lit) {
      const on = lit();
      el.classList.toggle('on', on);
      el.setAttribute('aria-pressed', String(on));
    }
  }
}

/** Fills the rows and keeps them following the commands; the returned function stops that. */
export function setUpCommandButtons(): () => void {
  fillRows();
  return onCommandsChanged(fillRows);
}
