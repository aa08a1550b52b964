// The card of a tool dialog: title, song name, the tool's controls, an information line, a
// progress bar with its message, and Close before the start button. The card's contents live as
// long as the page: Close (and Escape) only hides it, a run goes on and places its result, and
// opening the dialog again shows how far it is. While a run goes on its start button stays off.

import { setStatus, type StatusKey } from '../model/messages';
import { showDialog } from '../ui/dialog';
import { el } from '../ui/dom';

export interface ToolButton {
  readonly id: string;
  readonly label: string;
  readonly run: () => void;
}

export interface ToolDialogSpec {
  readonly id: string;
  readonly title: string;
  readonly closeId: string;
  /** Buttons between Close and the start button (Create new stems). */
  readonly extra?: readonly ToolButton[];
  /** The start button, last and primary. */
  readonly start: ToolButton;
  readonly status: StatusKey;
}

export class ToolDialog {
  /** The tool's controls go in here. */
  readonly controls = el('div', { className: 'tool-controls' });
  readonly info = el('div', { className: 'tool-info' });
  readonly bar = el('progress', { className: 'tool-bar' });
  readonly progressBox = el('div', { className: 'tool-progress' }, this.bar);
  readonly message = el('div', { className: 'tool-message' });
  readonly body = el('div', { className: 'tool-body' }, this.controls, this.info, this.progressBox, this.message);
  #busy = false;
  #shown = false;
  #hidden = new Set<string>();

  constructor(readonly spec: ToolDialogSpec) {
    this.progressBox.hidden = true;
    this.bar.max = 1;
  }

  get busy(): boolean {
    return this.#busy;
  }

  get shown(): boolean {
    return this.#shown;
  }

  /** Shows the card for the song; resolves when it is hidden again. */
  async show(song: string): Promise<void> {
    if (this.#shown) return;
    const { spec } = this;
    const own = [...(spec.extra ?? []), spec.start];
    this.#shown = true;
    const closed = showDialog<'close'>({
      id: spec.id,
      title: spec.title,
      text: song,
      body: () => this.body,
      keys: 'form',
      escape: 'close',
      buttons: [{ id: spec.closeId, label: 'Close', answer: 'close' }, ...own.map(({ id, label }) => ({ id, label }))],
    });
    for (const button of own) {
      const element = this.#button(button.id)!;
      element.addEventListener('click', () => {
        if (!this.#busy) button.run();
      });
    }
    this.#button(spec.start.id)!.classList.add('primary');
    this.#look();
    await closed;
    this.#shown = false;
  }

  /** Shows or hides one of the extra buttons. */
  showButton(id: string, shown: boolean): void {
    if (shown) this.#hidden.delete(id);
    else this.#hidden.add(id);
    this.#look();
  }

  setBusy(busy: boolean): void {
    this.#busy = busy;
    this.#look();
  }

  /** The bar at `fraction` (null: moving, amount unknown) with its message, also in the status line. */
  progress(fraction: number | null, text: string): void {
    this.progressBox.hidden = false;
    if (fraction === null) this.bar.removeAttribute('value');
    else this.bar.value = fraction;
    this.message.textContent = text;
    setStatus(this.spec.status, text);
  }

  /** The run ended: the bar goes, the message stays in the dialog, the status line clears. */
  done(text: string): void {
    this.progressBox.hidden = true;
    this.message.textContent = text;
    setStatus(this.spec.status, '');
  }

  #button(id: string): HTMLButtonElement | null {
    const found = document.getElementById(id);
    return found instanceof HTMLButtonElement && this.body.closest('.dlg')?.contains(found) ? found : null;
  }

  #look(): void {
    if (!this.#shown) return;
    for (const button of [...(this.spec.extra ?? []), this.spec.start]) {
      const element = this.#button(button.id);
      if (!element) continue;
      element.disabled = this.#busy;
      element.hidden = this.#hidden.has(button.id);
    }
  }
}
