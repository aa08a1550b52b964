// Automation points by mouse: a press on a shown line adds a point there and drags it, a press on
// a point drags it; a double-click on a point deletes it, a right-click offers the line's menu.

import { clearAutomation, showAutomation } from '../edit/automationLanes';
import { addEnvPoint, deleteEnvPoint, moveEnvPoint } from '../edit/automationPoints';
import { dropUndo, pushUndo } from '../edit/editPath';
import { autoPoints, ENV_PARAMS, envDenorm } from '../model/automation';
import { xToBeat } from '../model/geometry';
import { snap } from '../model/grid';
import { afterEdit } from '../model/lifecycle';
import { envLane } from './drawEnvelopes';
import { hideGainTip, showTip } from './gainTip';
import type { EnvHit } from './hitTest';
import { SEPARATOR, showMenu, type MenuEntry } from './menu';
import { followPointer } from './pointerFollow';
import { redraw } from './view';

/** The value of `hit`'s setting at height `y` of its lane. */
function valueAt(hit: EnvHit, y: number): number {
  const lane = envLane(hit.index);
  return envDenorm(hit.param, 1 - (y - lane.top) / lane.height);
}

function tip(event: MouseEvent, hit: EnvHit, v: number): void {
  const { label, format } = ENV_PARAMS[hit.param];
  showTip(event, `${label}: ${format(v)}`);
}

/**
 * A press on an automation line or point: on the line a new point at the snapped beat (Alt:
 * unsnapped) with the value at the mouse height; then the point follows the mouse. One undo step
 * for it all, none for a press on a point that never moved.
 */
export function startEnvDrag(hit: EnvHit, event: PointerEvent, at: { x: number; y: number }): void {
  const { track, param } = hit;
  const step = pushUndo();
  let moved = false;
  let index: number;
  if (hit.point) {
    index = autoPoints(track, param).indexOf(hit.point);
  } else {
    index = addEnvPoint(track, param, Math.max(0, snap(xToBeat(at.x), event.altKey)), valueAt(hit, at.y));
  }
  tip(event, hit, autoPoints(track, param)[index]!.v);
  redraw();
  const origin = { x: event.clientX - at.x, y: event.clientY - at.y };
  followPointer(
    {
      move(e) {
        const x = e.clientX - origin.x;
        const y = e.clientY - origin.y;
        moved = true;
        moveEnvPoint(track, param, index, snap(xToBeat(x), e.altKey), valueAt(hit, y));
        tip(e, hit, autoPoints(track, param)[index]!.v);
        redraw();
      },
      end() {
        hideGainTip();
        // A press on a point that never moved changed nothing; a new point is an edit by itself.
        if (hit.point && !moved) dropUndo(step);
        else afterEdit({ tracks: true });
      },
    },
    event,
  );
}

/** The right-click menu of an automation line or point. */
export function showEnvMenu(event: MouseEvent, hit: EnvHit): void {
  const { track, param, point } = hit;
  const items: MenuEntry[] = [];
  if (point) items.push({ label: 'Delete this point', run: () => deleteEnvPoint(track, param, point) });
  items.push(
    { label: `Clear the ${ENV_PARAMS[param].label.toLowerCase()} line`, run: () => clearAutomation(track, param) },
    SEPARATOR,
    { label: 'Hide automation', run: () => showAutomation(track, null) },
  );
  showMenu(event.clientX, event.clientY, items);
}
