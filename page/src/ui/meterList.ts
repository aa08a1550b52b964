// The meter list: the level meter surfaces on screen, one per track header (by track id) and
// the master strip's. The header column rebuilds it whenever it renders; the frame loop paints
// them (`drawMeters`) while playing and while a level is still falling.

export const meterList = new Map<string, HTMLCanvasElement>();

let live = true;

/** Some meter still shows a level above the floor, or a new meter waits for its first paint. */
export function metersLive(): boolean {
  return live;
}

/** Called with true by whoever adds meters, so they are painted once even while stopped. */
export function setMetersLive(on: boolean): void {
  live = on;
}
