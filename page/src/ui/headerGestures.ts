// The pointer on a track header: a press selects the track (Shift adds or removes it), a drag of
// 6 px or more moves it, a press on a control only focuses it, and a right-click opens the
// track menu. The window listeners of a drag live only while the button is held.

import { panelHooks } from './panelHooks';
import { redraw, view } from './view';
import { focusTrack, selectForMenu, selectTrack } from '../edit/select';
import { startTrackMove } from '../edit/trackMove';
import { editor } from '../model/editor';
import { rowY } from '../model/geometry';
import type { Track } from '../model/project';

/** The parts of a header that are controls of their own. */
const CONTROLS = 'input, button, select, .th-resize';

/** Marks the focused header in place: a rebuild now would take the pressed control away. */
function showFocus(column: HTMLElement): void {
  for (const header of column.querySelectorAll<HTMLElement>('.track-header'))
    header.classList.toggle('focused', header.dataset.trackId === editor.focusTrackId);
}

/** Follows a press on the header until the button is released: a move once it went 6 px. */
function dragToMove(t: Track, column: HTMLElement, press: PointerEvent): void {
  const top = () => column.getBoundingClientRect().top;
  const move = startTrackMove(t, press.clientY - top());
  const controller = new AbortController();
  const { signal } = controller;
  addEventListener(
    'pointermove',
    (event) => {
      const drop = move.move(event.clientY - top());
      view.trackMoveLine = drop === null ? null : rowY(drop);
      redraw();
    },
    { signal },
  );
  const release = (): void => {
    controller.abort();
    view.trackMoveLine = null;
    redraw();
    move.release();
  };
  addEventListener('pointerup', release, { signal });
  addEventListener('pointercancel', release, { signal });
}

/** Wires the pointer on the header of `t` in `column`. */
export function wireHeaderPointer(header: HTMLElement, t: Track, column: HTMLElement): void {
  header.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest(CONTROLS)) {
      focusTrack(t);
      showFocus(column);
      redraw();
      return;
    }
    // No text selection starts on a header.
    event.preventDefault();
    selectTrack(t, event.shiftKey);
    dragToMove(t, column, event);
  });
  header.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    selectForMenu(t);
    panelHooks.openTrackMenu?.(t, event.clientX, event.clientY);
  });
}
