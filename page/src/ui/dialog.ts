// Modal panels inside the page: one question, a row of buttons, and the flow that showed it waits
// for the answer. While one is open the rest of the page takes no pointer and no keys (Ctrl+S and
// Ctrl+O excepted, which work everywhere): it joins the key handling at the questions' step.

import { addKeyLayer } from './keyboard';

export interface DialogButton<A> {
  readonly label: string;
  /** The button's element id. */
  readonly id?: string;
  /** Closes the dialog with this answer. */
  readonly answer?: A;
  /** Runs without closing the dialog; the buttons wait meanwhile. */
  readonly run?: () => Promise<void>;
  /** The button that has the focus when the dialog opens. */
  readonly focus?: boolean;
  /** Stays pressable while another button's `run` goes on (a Cancel that stops it). */
  readonly duringRun?: boolean;
}

export interface DialogOptions<A> {
  /** The panel's element id (saveDlg, mediaDlg, …). */
  readonly id: string;
  readonly title: string;
  readonly text?: string;
  /** More content under the text, drawn again after every `run`. */
  readonly body?: () => Node;
  readonly buttons: readonly DialogButton<A>[];
  /** What Escape answers; without it Escape does nothing. */
  readonly escape?: A;
  /**
   * "none": no key does anything while it is open, not even on its buttons; "form": the controls
   * in the body take their keys too.
   */
  readonly keys?: 'buttons' | 'form' | 'none';
  /** Checked after every `run`: an answer closes the dialog with it. */
  readonly closeWhen?: () => A | undefined;
}

/** Keys that belong to the focused button: move between buttons, press one. */
const BUTTON_KEYS = new Set(['Enter', ' ', 'Tab']);

function isProjectKey(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && ['s', 'o'].includes(event.key.toLowerCase());
}

/** The dialogs shown, the last on top: only that one takes the keys. */
const shown: HTMLElement[] = [];

/** Shows the dialog; resolves with the answer of the button pressed (or Escape), once it closed. */
export function showDialog<A>(options: DialogOptions<A>): Promise<A> {
  const back = document.createElement('div');
  back.className = 'dlg-back';
  const panel = document.createElement('div');
  panel.className = 'dlg';
  panel.id = options.id;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-modal', 'true');
  panel.tabIndex = -1;
  const title = document.createElement('h2');
  title.id = `${options.id}Title`;
  title.textContent = options.title;
  panel.setAttribute('aria-labelledby', title.id);
  const text = document.createElement('p');
  text.textContent = options.text ?? '';
  const body = document.createElement('div');
  body.className = 'dlg-body';
  const row = document.createElement('div');
  row.className = 'dlg-buttons';
  panel.append(title, ...(options.text === undefined ? [] : [text]), body, row);
  back.append(panel);
  const drawBody = () => {
    if (options.body) body.replaceChildren(options.body());
  };
  drawBody();

  const before = document.activeElement;
  return new Promise<A>((resolve) => {
    const finish = (answer: A) => {
      // A run that ends after Escape closed the dialog must not close it twice.
      if (!shown.includes(back)) return;
      stopKeys();
      removeEventListener('keyup', onKey, true);
      shown.splice(shown.indexOf(back), 1);
      back.remove();
      if (before instanceof HTMLElement) before.focus();
      resolve(answer);
    };
    // The keys pressed down while this dialog was on top. A key's release whose press went to the
    // page or to the dialog before (the Escape that closed it, the Space of a button that opened
    // this one) is not this dialog's: it would answer it or press its focused button.
    const pressed = new Set<string>();
    const onKey = (event: KeyboardEvent) => {
      if (isProjectKey(event) || shown.at(-1) !== back) return;
      if (event.type === 'keydown') pressed.add(event.code);
      else if (!pressed.delete(event.code)) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      if (event.key === 'Escape' && options.escape !== undefined) {
        event.preventDefault();
        event.stopPropagation();
        finish(options.escape);
        return;
      }
      const onButton = event.target instanceof Node && row.contains(event.target);
      const onControl = options.keys === 'form' && event.target instanceof Node && body.contains(event.target);
      if (onControl || (options.keys !== 'none' && onButton && BUTTON_KEYS.has(event.key))) {
        event.stopPropagation();
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    };

    const buttons = options.buttons.map((spec) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = spec.label;
      if (spec.id) button.id = spec.id;
      button.addEventListener('click', async () => {
        if (spec.answer !== undefined) return finish(spec.answer);
        if (!spec.run) return;
        buttons.forEach((b, i) => (b.disabled = !options.buttons[i]!.duringRun));
        try {
          await spec.run();
        } finally {
          for (const b of buttons) b.disabled = false;
        }
        drawBody();
        const done = options.closeWhen?.();
        if (done !== undefined) finish(done);
      });
      return button;
    });
    row.append(...buttons);
    // Key ups too: a button pressed with the space bar is pressed when the key comes up.
    const stopKeys = addKeyLayer('questions', (event) => {
      onKey(event);
      return true;
    });
    addEventListener('keyup', onKey, true);
    document.body.append(back);
    shown.push(back);
    const focused = buttons[options.buttons.findIndex((spec) => spec.focus)];
    (focused ?? panel).focus();
  });
}
