// The arranger's view: connects the lanes, the ruler, the scroll bars and their zoom buttons to
// the edit path's announcements and starts the frame loop.

import { stretchNews } from '../audio/stretchQueue';
import { setBpm } from '../edit/tempo';
import { onAfterEdit } from '../model/lifecycle';
import { clockTexts, updateClock } from './clock';
import { drawRuler } from './drawRuler';
import { drawTimeline } from './drawTimeline';
import { startFrameLoop } from './frame';
import { setMetersLive } from './meterList';
import { currentBeat } from '../audio/playback';
import { installScrolling, updateScrollExtent } from './scrolling';
import { forgetTextWidths } from './surface';
import { zoomTracks } from './trackHeights';
import { providePanelHooks } from './panelHooks';
import { installDrops } from './drops';
import { installRulerMouse } from './rulerMouse';
import { installTimelineMouse } from './timelineMouse';
import { onLaneWheel, onRulerWheel } from './wheel';
import { resetTrackHeight, startTrackResize } from './trackResize';
import { redraw } from './view';
import { zoomBy, ZOOM_STEP } from './zoom';

/** The vertical zoom buttons' step. */
const TRACKS_STEP = 1.25;

function element<T extends HTMLElement>(id: string, type: new () => T): T {
  const el = document.getElementById(id);
  if (!(el instanceof type)) throw new Error(`The page has no ${type.name} #${id}`);
  return el;
}

let paintNow: (() => void) | null = null;

/** Paints the lanes, the ruler and the clock at once, as a frame would (measurements time it). */
export function repaintNow(): void {
  paintNow?.();
}

/** Installs the view; the returned function takes it down again. */
export function installTimeline(): () => void {
  const timeline = element('timeline', HTMLCanvasElement);
  const ruler = element('ruler', HTMLCanvasElement);
  const laneWrap = element('laneWrap', HTMLElement);
  const disposers: Array<() => void> = [];
  const on = (target: EventTarget, type: string, listener: () => void) => {
    target.addEventListener(type, listener);
    disposers.push(() => target.removeEventListener(type, listener));
  };

  disposers.push(installScrolling(laneWrap));
  disposers.push(installTimelineMouse(timeline));
  disposers.push(installRulerMouse(ruler, onRulerWheel));
  disposers.push(installDrops(laneWrap));
  // Wheels are not passive: Ctrl+wheel must not zoom the page itself.
  const wheelOn = (target: HTMLElement, overHeaders: boolean) => {
    const listener = (e: WheelEvent) => {
      const r = target.getBoundingClientRect();
      onLaneWheel(e, e.clientX - r.left, e.clientY - r.top, overHeaders);
    };
    target.addEventListener('wheel', listener, { passive: false });
    disposers.push(() => target.removeEventListener('wheel', listener));
  };
  wheelOn(timeline, false);
  const headers = document.getElementById('headers');
  if (headers) wheelOn(headers, true);
  disposers.push(
    providePanelHooks({
      startTrackResize: (index, y) => startTrackResize(index, y),
      resetTrackHeight,
    }),
  );
  disposers.push(onAfterEdit('scrollExtent', updateScrollExtent));
  disposers.push(onAfterEdit('redraw', redraw));
  // A finished stretch ends the " …" in its clips' labels.
  disposers.push(stretchNews.listen(redraw));

  // The tempo field sets the tempo in force where playback is; what it cannot take, it shows back.
  const bpmInput = element('bpmInput', HTMLInputElement);
  on(bpmInput, 'change', () => {
    if (!setBpm(parseFloat(bpmInput.value), true, currentBeat())) bpmInput.value = clockTexts(currentBeat()).tempo;
  });
  // The clock leaves the field alone while it is typed in; once left, it follows again.
  on(bpmInput, 'blur', redraw);

  on(element('btnZoomOut', HTMLButtonElement), 'click', () => zoomBy(1 / ZOOM_STEP));
  on(element('btnZoomIn', HTMLButtonElement), 'click', () => zoomBy(ZOOM_STEP));
  on(element('btnTaller', HTMLButtonElement), 'click', () => zoomTracks(TRACKS_STEP));
  on(element('btnShorter', HTMLButtonElement), 'click', () => zoomTracks(1 / TRACKS_STEP));

  // Surfaces follow the display's scale factor: a window moved to another screen, a page zoom.
  let scaleQuery: MediaQueryList | null = null;
  const watchScale = () => {
    scaleQuery?.removeEventListener('change', onScale);
    scaleQuery = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    scaleQuery.addEventListener('change', onScale);
  };
  const onScale = () => {
    watchScale();
    setMetersLive(true);
    redraw();
  };
  watchScale();
  disposers.push(() => scaleQuery?.removeEventListener('change', onScale));

  // Labels measured before a font loaded are measured again.
  on(document.fonts, 'loadingdone', () => {
    forgetTextWidths();
    redraw();
  });

  updateScrollExtent();
  const painters = {
    drawTimeline: () => drawTimeline(timeline),
    drawRuler: () => drawRuler(ruler),
  };
  paintNow = () => {
    painters.drawTimeline();
    painters.drawRuler();
    updateClock();
  };
  disposers.push(startFrameLoop(painters));
  disposers.push(() => (paintNow = null));
  return () => {
    for (const dispose of disposers.reverse()) dispose();
  };
}
