// A slider as one undoable gesture. Whatever moves it — a drag, a click on its track, the arrow
// keys — the change it makes is one undo step, taken before its first change; a press that moves
// nothing takes none.

import { pushUndo } from '../edit/editPath';

export interface SliderHandlers {
  /** A press (or a change by keys, which has none) begins: record what the moves are reckoned from. */
  press?(): void;
  /**
   * The slider shows a new value; the undo step is already taken. `dragged` when the pointer
   * moves it (notches at the centre catch a drag, never a key's single step).
   */
  move(value: number, dragged: boolean): void;
  /** The gesture ended; `changed` when it moved the slider at all. */
  release?(changed: boolean): void;
}

/** The slider held under the pointer now. */
let held: HTMLInputElement | null = null;

/**
 * The slider held under the pointer, if any: a view rebuilt now would take it away mid-drag, so
 * views refresh around it in place or wait for its release.
 */
export function pressedSlider(): HTMLInputElement | null {
  return held;
}

/**
 * Wires `slider`. A pointer gesture lasts from the press to the release anywhere in the window;
 * a change without a press (keys) is a gesture of its own. The window listeners live only while
 * a press lasts, so a slider dropped by a rebuild leaves nothing behind.
 */
export function wireSlider(slider: HTMLInputElement, handlers: SliderHandlers): void {
  let gesture: { changed: boolean } | null = null;

  const begin = (): { changed: boolean } => {
    gesture = { changed: false };
    handlers.press?.();
    return gesture;
  };
  const end = (): void => {
    const ended = gesture;
    if (!ended) return;
    gesture = null;
    if (held === slider) held = null;
    handlers.release?.(ended.changed);
  };

  slider.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    begin();
    held = slider;
    const controller = new AbortController();
    const released = (): void => {
      controller.abort();
      // The slider's last input event may come in the same turn as the release.
      setTimeout(end);
    };
    addEventListener('pointerup', released, { capture: true, signal: controller.signal });
    addEventListener('pointercancel', released, { capture: true, signal: controller.signal });
  });

  slider.addEventListener('input', () => {
    const pressed = gesture !== null;
    const current = gesture ?? begin();
    if (!current.changed) {
      pushUndo();
      current.changed = true;
    }
    handlers.move(slider.valueAsNumber, pressed);
    // Keys change the slider without a press: the change is a whole gesture.
    if (!pressed) end();
  });
}
