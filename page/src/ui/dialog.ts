// Modal panels inside the page: one question, a row of buttons, and the flow that showed it waits
// for the answer. While one is open the rest of the page takes no pointer and no keys (Ctrl+S and
// Ctrl+O excepted, which work everywhere).

export interface DialogButton<A> {
  readonly label: string;
  /** Closes the dialog with this answer. */
  readonly answer?: A;
  /** Runs without closing the dialog; the buttons wait meanwhile. */
  readonly run?: () => Promise<void>;
  /** The button that has the focus when the dialog opens. */
  readonly focus?: boolean;
}

export interface DialogOptions<A> {
  /** The panel's element id (saveDlg, mediaDlg, …). */
  readonly id: string;
  readonly title: string;
  readonly text: string;
  /** More content under the text, drawn again after every `run`. */
  readonly body?: () => Node;
  readonly buttons: readonly DialogButton<A>[];
  /** What Escape answers; without it Escape does nothing. */
  readonly escape?: A;
  /** "none": no key does anything while it is open, not even on its buttons. */
  readonly keys?: 'buttons' | 'none';
  /** Checked after every `run`: an answer closes the dialog with it. */
  readonly closeWhen?: () => A | undefined;
}

/** Keys that belong to the focused button: move between buttons, press one. */
const BUTTON_KEYS = new Set(['Enter', ' ', 'Tab']);

function isProjectKey(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && ['s', 'o'].includes(event.key.toLowerCase());
}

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
  text.textContent = options.text;
  const body = document.createElement('div');
  body.className = 'dlg-body';
  const row = document.createElement('div');
  row.className = 'dlg-buttons';
  panel.append(title, text, body, row);
  back.append(panel);
  const drawBody = () => {
    if (options.body) body.replaceChildren(options.body());
  };
  drawBody();

  const before = document.activeElement;
  return new Promise<A>((resolve) => {
    const finish = (answer: A) => {
      removeEventListener('keydown', onKey, true);
      removeEventListener('keyup', onKey, true);
      back.remove();
      if (before instanceof HTMLElement) before.focus();
      resolve(answer);
    };
    const onKey = (event: KeyboardEvent) => {
      if (isProjectKey(event)) return;
      if (event.key === 'Escape' && options.escape !== undefined) {
        event.preventDefault();
        event.stopPropagation();
        finish(options.escape);
        return;
      }
      const onButton = event.target instanceof Node && row.contains(event.target);
      if (options.keys !== 'none' && onButton && BUTTON_KEYS.has(event.key)) {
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
      button.addEventListener('click', async () => {
        if (spec.answer !== undefined) return finish(spec.answer);
        if (!spec.run) return;
        for (const b of buttons) b.disabled = true;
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
    // Both: a button pressed with the space bar is pressed when the key comes up.
    addEventListener('keydown', onKey, true);
    addEventListener('keyup', onKey, true);
    document.body.append(back);
    const focused = buttons[options.buttons.findIndex((spec) => spec.focus)];
    (focused ?? panel).focus();
  });
}
