// Following the pointer from a press to its release, wherever it goes. The window's listeners
// live only while the button is held. A release the page never sees (let go outside the window,
// or taken by the system) still ends the gesture: by the next move that comes without a button,
// by a cancelled pointer, or by the window losing focus.

export interface PointerFollow {
  move(event: PointerEvent): void;
  /** The gesture ended; `event` is the release, absent when the release was lost. */
  end(event?: PointerEvent): void;
}

/**
 * Follows the pointer until its button is released; with the `press` that began it, the pointer
 * is captured on the press's target. Returns a function that ends the gesture at once.
 */
export function followPointer(follow: PointerFollow, press?: PointerEvent): () => void {
  const controller = new AbortController();
  const { signal } = controller;
  const target = press?.target instanceof Element ? press.target : null;
  try {
    if (press) target?.setPointerCapture(press.pointerId);
  } catch {
    // A synthetic press has no pointer to capture; the window's listeners still follow it.
  }
  let ended = false;
  const finish = (event?: PointerEvent) => {
    if (ended) return;
    ended = true;
    controller.abort();
    follow.end(event);
  };
  const options = { capture: true, signal };
  addEventListener(
    'pointermove',
    (event) => {
      if (event.buttons === 0) finish();
      else follow.move(event);
    },
    options,
  );
  addEventListener('pointerup', (event) => finish(event), options);
  addEventListener('pointercancel', () => finish(), options);
  addEventListener('blur', () => finish(), options);
  return () => finish();
}
