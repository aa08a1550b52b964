// The beat mapper (`bmDlg`): a song's beats mapped by hand in four steps — the first downbeat,
// the tempo, the drift, a check with clicks — on a working copy that only "Apply beat map" gives
// to the song, as one undo step. Its rules are in model/beatMapper.ts; here are the dialog, its
// gestures and its preview.

import { addCommand } from './commands';
import { button, checkbox, el } from './dom';
import { addKeyLayer, releaseFocusedButton } from './keyboard';
import { selectedClip } from './menuLayout';
import { startBmPreview, stopBmPreview, type BmPreview } from '../audio/beatMapPreview';
import { ensureDecoded } from '../audio/decoding';
import type { DecodedAudio } from '../audio/decodedAudio';
import { channelsOf } from '../audio/decodedAudio';
import { followBeats } from '../audio/dsp';
import { audio, audioMaster } from '../audio/output';
import { isPlaying, pause } from '../audio/playback';
import { applyBeatMap, otherSongsPlaced } from '../edit/beatMapApply';
import {
  bmBeatAt,
  bmBeatLen,
  bmDragMove,
  bmInfo,
  bmLineNear,
  bmMakeSteady as steadyAnchors,
  bmTimeAt,
  bmUnpin,
  followedAnchors,
  placeDownbeat,
  withSecondAnchor,
  type Anchors,
} from '../model/beatMapper';
import {
  cursorIn,
  followPosition,
  viewAround,
  wheelView,
  zoomedSpan,
  ZOOM_STEP,
  type BmView,
} from '../model/beatMapView';
import { setStatus, toast } from '../model/messages';
import { state } from '../model/project';
import { projectReplacing } from '../model/session';
import type { Source } from '../model/source';
import { firstBeatTime, hasMap, sourceOf } from '../model/sourceTiming';
import { drawOverview, drawZoom, overviewColumns, waveformOf, type BmPicture, type Waveform } from './beatMapDrawing';

type HelpPart = string | { readonly bold: string };

interface BmStep {
  readonly title: string;
  readonly help: readonly HelpPart[];
}

export const BM_STEPS: readonly BmStep[] = [
  {
    title: 'Find the first downbeat',
    help: [
      'Click the first downbeat — the "1" of the first full bar, usually the first big kick drum. Zoom in (mouse wheel) to place it exactly, and drag the orange line to fine-tune. Press ',
      { bold: 'Play' },
      ' to hear clicks on the beats.',
    ],
  },
  {
    title: 'Set the tempo',
    help: [
      'Go far into the song (click the overview strip, or use ',
      { bold: 'Bar ▶' },
      ') and ',
      { bold: 'drag any orange bar line onto the real downbeat' },
      ' it should sit on. The further apart the two, the more exact the tempo. Play to check the clicks stay on the beat.',
    ],
  },
  {
    title: 'Does the tempo drift?',
    help: [
      'Songs played by a live drummer often speed up and slow down. ',
      { bold: 'Follow drift' },
      ' maps every bar automatically. Then play from a few places — if a bar is off, drag its line onto the real downbeat. Electronic music usually stays steady.',
    ],
  },
  {
    title: 'Check and finish',
    help: [
      'Play from a few places to make sure the clicks stay on the beat everywhere, then press ',
      { bold: 'Apply beat map' },
      '.',
    ],
  },
];
const STEP_NAMES = ['1 · Downbeat', '2 · Tempo', '3 · Drift', '4 · Check'];

const ZOOM_HEIGHT = 240;
const OVERVIEW_HEIGHT = 56;
const MAX_WIDTH = 1150;
/** Playback starts this long after the press, so the first click is not cut. */
const START_AHEAD = 0.05;

interface BmDrag {
  readonly beat: number;
  readonly startX: number;
  readonly startT: number;
  readonly W: number;
  lastT: number;
}

/** The working state of the open dialog. */
interface BmState {
  readonly src: Source;
  readonly buf: DecodedAudio;
  readonly wave: Waveform;
  step: number;
  anchors: Anchors;
  /** The tempo guess used while only the downbeat is set. */
  readonly bpm: number;
  view: BmView;
  cursor: number;
  play: BmPreview | null;
  drag: BmDrag | null;
  hoverBeat: number | null;
}

interface BmElements {
  readonly back: HTMLElement;
  readonly steps: HTMLElement;
  readonly stepTitle: HTMLElement;
  readonly help: HTMLElement;
  readonly controls: HTMLElement;
  readonly zoom: HTMLCanvasElement;
  readonly overview: HTMLCanvasElement;
  readonly play: HTMLButtonElement;
  readonly info: HTMLElement;
  readonly backButton: HTMLButtonElement;
  readonly next: HTMLButtonElement;
  columns: Float32Array;
}

let bm: BmState | null = null;
let ui: BmElements | null = null;
/** What the open dialog must undo when it closes: key layer, listeners. */
let disposers: Array<() => void> = [];
let frameRequest = 0;
/** Counts openings, so that a decode that ends after another opening is dropped. */
let openings = 0;

const duration = (s: BmState) => s.buf.duration;
const beatsPerBar = () => state.beatsPerBar;

/** The song's name without its extension. */
function songTitle(src: Source): string {
  return src.name.replace(/\.[^.]+$/, '');
}

/** Opens the beat mapper on the song: nothing opens when it cannot be decoded. */
export async function openBeatmapper(src: Source): Promise<void> {
  const opening = ++openings;
  let buf: DecodedAudio;
  try {
    buf = await ensureDecoded(src);
  } catch {
    toast(`Could not read ${src.name}`);
    return;
  }
  if (opening !== openings) return;
  closeBeatmapper();
  const guess = src.bpm || src.detectedBpm || 120;
  const anchors: Anchors = hasMap(src) ? [...src.beatMap] : placeDownbeat(firstBeatTime(src));
  const cursor = Math.max(0, anchors[0]!.t - bmBeatLen(anchors, guess));
  const span = Math.min(6, buf.duration);
  bm = {
    src,
    buf,
    wave: waveformOf(buf),
    step: 1,
    anchors,
    bpm: guess,
    view: { start: Math.max(0, Math.min(cursor - 1, buf.duration - span)), span },
    cursor,
    play: null,
    drag: null,
    hoverBeat: null,
  };
  if (isPlaying()) pause();
  ui = buildDialog(bm);
  disposers.push(
    addKeyLayer('beatMapper', (event, names) => bmKey(event, names)),
    projectReplacing.listen(() => closeBeatmapper()),
    listen(window, 'resize', () => sizeCanvases()),
    // A button pressed with the space bar is pressed when the key comes up: Space is the preview's.
    listen(window, 'keyup', (event) => {
      if ((event as KeyboardEvent).key === ' ') event.preventDefault();
    }),
  );
  document.body.append(ui.back);
  sizeCanvases();
  bmSetStep(1);
  ui.back.querySelector<HTMLElement>('.dlg')!.focus();
}

function listen(target: EventTarget, type: string, handler: (event: Event) => void, capture = true): () => void {
  target.addEventListener(type, handler, capture);
  return () => target.removeEventListener(type, handler, capture);
}

/** Closes without applying: the preview stops and the working copy is dropped. */
export function closeBeatmapper(): void {
  if (!bm) return;
  bmStop();
  for (const dispose of disposers) dispose();
  disposers = [];
  cancelAnimationFrame(frameRequest);
  frameRequest = 0;
  setStatus('beatmap', '');
  ui?.back.remove();
  ui = null;
  bm = null;
}

export function bmSetStep(n: number): void {
  if (!bm || !ui) return;
  bm.step = Math.min(4, Math.max(1, n));
  if (bm.step >= 2) bm.anchors = withSecondAnchor(bm.anchors, bm.bpm, duration(bm), beatsPerBar());
  const step = BM_STEPS[bm.step - 1]!;
  ui.steps.replaceChildren(
    ...STEP_NAMES.map((name, i) =>
      el('span', { className: i + 1 === bm!.step ? 'current' : i + 1 < bm!.step ? 'done' : '', text: name }),
    ),
  );
  ui.stepTitle.textContent = `Step ${bm.step} of 4 — ${step.title}`;
  ui.help.replaceChildren(...step.help.map((part) => (typeof part === 'string' ? part : el('b', { text: part.bold }))));
  ui.backButton.disabled = bm.step === 1;
  ui.next.textContent = bm.step === 4 ? 'Apply beat map' : 'Next ▶';
  ui.controls.replaceChildren(...stepControls(bm));
  showInfo();
  redraw();
}

function stepControls(s: BmState): Node[] {
  if (s.step === 2) {
    return [
      button('Go to the middle', '', () => bmShowTime(duration(s) / 2)),
      button('Go near the end', '', () => bmShowTime(duration(s) - 0.8 * s.view.span)),
    ];
  }
  if (s.step === 3) {
    const follow = button('Follow drift automatically', '', () => void bmFollowDrift(), 'primary');
    follow.id = 'bmFollow';
    const steady = button('Keep a steady tempo', '', () => bmMakeSteady());
    steady.id = 'bmSteady';
    return [follow, steady];
  }
  if (s.step === 4) {
    const lineUp = checkbox(true, () => {});
    lineUp.id = 'bmLineUp';
    const tempo = checkbox(!otherSongsPlaced(s.src), () => {});
    tempo.id = 'bmSetTempo';
    return [
      el('label', {}, lineUp, " Line this song's clips up with the bars"),
      el('label', {}, tempo, " Set the project tempo to this song's tempo"),
    ];
  }
  return [];
}

function showInfo(text?: string): void {
  if (bm && ui) ui.info.textContent = text ?? bmInfo(bm.anchors, bm.bpm);
}

/** Follows the beat through the whole song from beat 0 at the working beat length. */
export async function bmFollowDrift(): Promise<void> {
  const work = bm;
  if (!work) return;
  setStatus('beatmap', 'Following the beat…');
  showInfo('Following the beat…');
  // Let the status paint before the long, blocking follow runs.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  if (bm !== work) return;
  const anchors = work.anchors;
  let outcome;
  try {
    const trace = followBeats(
      channelsOf(work.buf),
      work.buf.sampleRate,
      bmTimeAt(anchors, work.bpm, 0),
      bmBeatLen(anchors, work.bpm),
    );
    outcome = followedAnchors(trace, beatsPerBar());
  } finally {
    setStatus('beatmap', '');
  }
  // The dialog may have closed, or opened on another song, while the beat was followed.
  if (bm !== work) return;
  if (outcome.anchors) work.anchors = outcome.anchors;
  showInfo();
  toast(outcome.message);
  redraw();
}

export function bmMakeSteady(): void {
  if (!bm) return;
  bm.anchors = steadyAnchors(bm.anchors);
  showInfo();
  redraw();
}

export function bmApply(): void {
  if (!bm || bm.anchors.length < 2) return;
  const lineUp = document.getElementById('bmLineUp');
  const tempo = document.getElementById('bmSetTempo');
  const { src, anchors } = bm;
  closeBeatmapper();
  applyBeatMap(src, anchors, {
    lineUp: lineUp instanceof HTMLInputElement ? lineUp.checked : true,
    projectTempo: tempo instanceof HTMLInputElement ? tempo.checked : false,
  });
}

/** The preview with clicks from `from` (the cursor by default). */
export function bmPlay(from = bm?.cursor ?? 0): void {
  if (!bm || !ui) return;
  bmStop();
  const ctx = audio();
  void ctx.resume();
  const s = bm;
  s.play = startBmPreview(
    ctx,
    audioMaster(),
    s.buf,
    {
      beatAt: (t) => bmBeatAt(s.anchors, s.bpm, t),
      timeAt: (k) => bmTimeAt(s.anchors, s.bpm, k),
      beatsPerBar: beatsPerBar(),
    },
    from,
    ctx.currentTime + START_AHEAD,
  );
  ui.play.textContent = '■ Stop';
  redraw();
}

export function bmStop(): void {
  if (!bm) return;
  if (bm.play) stopBmPreview(bm.play);
  bm.play = null;
  if (ui) ui.play.textContent = '▶ Play with clicks';
  redraw();
}

/** Where the preview is in the file while it plays, else the cursor. */
function playPosition(s: BmState): number {
  return s.play ? s.play.from + Math.max(0, audio().currentTime - s.play.t0) : s.cursor;
}

/** Centres the view on `t`; the cursor goes a tenth into it. */
export function bmShowTime(t: number): void {
  if (!bm) return;
  bm.view = viewAround(t, bm.view.span, duration(bm));
  bm.cursor = cursorIn(bm.view);
  redraw();
}

function showBar(direction: 1 | -1): void {
  if (!bm) return;
  const bar = bmBeatLen(bm.anchors, bm.bpm) * beatsPerBar();
  bmShowTime(bm.view.start + bm.view.span / 2 + direction * bar);
}

function zoomBy(factor: number): void {
  if (!bm) return;
  const centre = bm.view.start + bm.view.span / 2;
  bm.view = viewAround(centre, zoomedSpan(bm.view.span, factor, duration(bm)), duration(bm));
  redraw();
}

/** The dialog's keys: Escape closes, Space plays or stops, ← and → show a bar before or after. */
export function bmKey(event: KeyboardEvent, names: readonly string[]): boolean {
  const name = names[0];
  if (name === 'Escape') closeBeatmapper();
  else if (name === 'Space') {
    releaseFocusedButton();
    if (bm?.play) bmStop();
    else bmPlay();
  } else if (name === 'Left' || name === 'Right') {
    releaseFocusedButton();
    showBar(name === 'Left' ? -1 : 1);
  } else return true; // The dialog is modal: the editor's keys wait, the controls keep theirs.
  event.preventDefault();
  return true;
}

// --- Gestures on the waveform ------------------------------------------------------------------

function timeAtX(s: BmState, canvas: HTMLElement, clientX: number): { x: number; t: number; w: number } {
  const rect = canvas.getBoundingClientRect();
  const x = clientX - rect.left;
  return { x, t: s.view.start + (x / rect.width) * s.view.span, w: rect.width };
}

function lineUnder(s: BmState, x: number, t: number, w: number): number | null {
  return bmLineNear(s.anchors, s.bpm, beatsPerBar(), t, x, (time) => ((time - s.view.start) / s.view.span) * w);
}

function onZoomDown(event: PointerEvent): void {
  const s = bm;
  if (!s || !ui || event.button !== 0) return;
  const { x, t, w } = timeAtX(s, ui.zoom, event.clientX);
  const line = lineUnder(s, x, t, w);
  if (line !== null) {
    bmStop();
    s.drag = { beat: line, startX: x, startT: t, W: w, lastT: t };
    ui.zoom.setPointerCapture(event.pointerId);
  } else if (s.step === 1) {
    s.anchors = placeDownbeat(t);
    s.cursor = Math.max(0, t - bmBeatLen(s.anchors, s.bpm));
    showInfo();
  } else {
    s.cursor = t;
    if (s.play) bmPlay(t);
  }
  redraw();
}

function onZoomMove(event: PointerEvent): void {
  const s = bm;
  if (!s || !ui) return;
  const { x, t, w } = timeAtX(s, ui.zoom, event.clientX);
  if (s.drag) {
    const at = Math.min(duration(s), Math.max(0, t));
    const moved = bmDragMove(s.anchors, {
      step: s.step,
      beat: s.drag.beat,
      t: at,
      lastT: s.drag.lastT,
      duration: duration(s),
    });
    s.drag.lastT = at;
    if (moved) {
      s.anchors = moved;
      showInfo();
    }
  } else {
    s.hoverBeat = lineUnder(s, x, t, w);
    ui.zoom.style.cursor = s.hoverBeat === null ? 'text' : 'ew-resize';
  }
  redraw();
}

function onZoomUp(): void {
  if (bm) bm.drag = null;
  redraw();
}

function onZoomDoubleClick(event: MouseEvent): void {
  const s = bm;
  if (!s || !ui) return;
  const { x, t, w } = timeAtX(s, ui.zoom, event.clientX);
  const line = lineUnder(s, x, t, w);
  const fewer = line === null ? null : bmUnpin(s.anchors, line);
  if (fewer) {
    s.anchors = fewer;
    showInfo();
    redraw();
  }
}

function onWheel(event: WheelEvent): void {
  const s = bm;
  if (!s || !ui) return;
  event.preventDefault();
  const { x, w } = timeAtX(s, ui.zoom, event.clientX);
  s.view = wheelView(s.view, event, x, w, duration(s));
  redraw();
}

function onOverview(event: PointerEvent): void {
  const s = bm;
  if (!s || !ui || (event.type === 'pointermove' && !ui.overview.hasPointerCapture(event.pointerId))) return;
  if (event.type === 'pointerdown') ui.overview.setPointerCapture(event.pointerId);
  const rect = ui.overview.getBoundingClientRect();
  s.view = viewAround(((event.clientX - rect.left) / rect.width) * duration(s), s.view.span, duration(s));
  if (!s.play) s.cursor = cursorIn(s.view);
  redraw();
}

// --- Building and drawing ----------------------------------------------------------------------

function buildDialog(s: BmState): BmElements {
  const zoom = el('canvas', { className: 'bm-zoom' });
  zoom.id = 'bmZoom';
  const overview = el('canvas', { className: 'bm-overview', title: 'Whole song — click or drag to move around' });
  overview.id = 'bmOverview';
  const play = button('▶ Play with clicks', '', () => (bm?.play ? bmStop() : bmPlay()));
  play.id = 'bmPlay';
  const info = el('span', { className: 'bm-info' });
  info.id = 'bmInfo';
  const backButton = button('◀ Back', '', () => bm && bmSetStep(bm.step - 1));
  backButton.id = 'bmBack';
  const next = button('Next ▶', '', () => bm && (bm.step === 4 ? bmApply() : bmSetStep(bm.step + 1)), 'primary');
  next.id = 'bmNext';
  const close = button('✕', 'Close without applying (Esc)', () => closeBeatmapper(), 'bm-close');
  close.id = 'bmClose';
  const prevBar = button('◀ Bar', 'Previous bar (←)', () => showBar(-1));
  prevBar.id = 'bmPrevBar';
  const nextBar = button('Bar ▶', 'Next bar (→)', () => showBar(1));
  nextBar.id = 'bmNextBar';
  const title = el('h2', { text: `Beatmapper — ${songTitle(s.src)}` });
  title.id = 'bmDlgTitle';
  const parts = {
    steps: el('div', { className: 'bm-steps' }),
    stepTitle: el('h3', { className: 'bm-step-title' }),
    help: el('p', { className: 'bm-help' }),
    controls: el('div', { className: 'bm-controls' }),
  };
  const panel = el(
    'div',
    { className: 'dlg bm-dlg' },
    el('div', { className: 'bm-head' }, title, close),
    parts.steps,
    parts.stepTitle,
    parts.help,
    parts.controls,
    zoom,
    overview,
    el(
      'div',
      { className: 'bm-bar' },
      play,
      prevBar,
      nextBar,
      button('−', 'Zoom out (mouse wheel)', () => zoomBy(ZOOM_STEP)),
      button('+', 'Zoom in (mouse wheel)', () => zoomBy(1 / ZOOM_STEP)),
      info,
    ),
    el(
      'div',
      { className: 'bm-foot' },
      el('span', {
        className: 'bm-tip',
        text: 'Space = play/stop · wheel = zoom · drag orange bar lines · double-click a pinned bar to unpin it',
      }),
      backButton,
      next,
    ),
  );
  panel.id = 'bmDlg';
  panel.tabIndex = -1;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-modal', 'true');
  panel.setAttribute('aria-labelledby', title.id);
  zoom.addEventListener('pointerdown', onZoomDown);
  zoom.addEventListener('pointermove', onZoomMove);
  zoom.addEventListener('pointerup', onZoomUp);
  zoom.addEventListener('pointercancel', onZoomUp);
  zoom.addEventListener('dblclick', onZoomDoubleClick);
  zoom.addEventListener('wheel', onWheel, { passive: false });
  overview.addEventListener('pointerdown', onOverview);
  overview.addEventListener('pointermove', onOverview);
  const back = el('div', { className: 'dlg-back' }, panel);
  return { back, ...parts, zoom, overview, play, info, backButton, next, columns: new Float32Array(0) };
}

/** Canvas pixels follow the display's pixel ratio; the sizes follow the window. */
function sizeCanvases(): void {
  if (!bm || !ui) return;
  const width = Math.floor(Math.min(MAX_WIDTH, innerWidth * 0.96));
  ui.back.querySelector<HTMLElement>('.bm-dlg')!.style.width = `${width}px`;
  const ratio = devicePixelRatio || 1;
  for (const [canvas, height] of [
    [ui.zoom, ZOOM_HEIGHT],
    [ui.overview, OVERVIEW_HEIGHT],
  ] as const) {
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  ui.columns = overviewColumns(bm.wave, width);
  redraw();
}

function redraw(): void {
  if (!frameRequest && bm) frameRequest = requestAnimationFrame(frame);
}

function frame(): void {
  frameRequest = 0;
  const s = bm;
  if (!s || !ui) return;
  if (s.play) {
    const at = playPosition(s);
    if (at >= s.play.end) bmStop();
    else {
      s.view = followPosition(s.view, at, duration(s));
      redraw();
    }
  }
  const picture: BmPicture = {
    anchors: s.anchors,
    guess: s.bpm,
    beatsPerBar: beatsPerBar(),
    view: s.view,
    cursor: s.cursor,
    playing: s.play ? playPosition(s) : null,
    hotBeat: s.drag?.beat ?? s.hoverBeat,
    duration: duration(s),
  };
  const ratio = devicePixelRatio || 1;
  for (const canvas of [ui.zoom, ui.overview]) {
    const ctx = canvas.getContext('2d')!;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const w = canvas.width / ratio;
    const h = canvas.height / ratio;
    if (canvas === ui.zoom) drawZoom(ctx, w, h, s.wave, picture);
    else drawOverview(ctx, w, h, ui.columns, picture);
  }
}

/** The open dialog's state for the test hook: step, anchors, tempo, view and preview. */
export function beatMapperState() {
  if (!bm) return null;
  return {
    src: bm.src.id,
    step: bm.step,
    anchors: bm.anchors.map((a) => ({ ...a })),
    bpm: bm.bpm,
    view: { ...bm.view },
    cursor: bm.cursor,
    playing: bm.play !== null,
  };
}

/** The song the Tempo menu's beat mapper works on: the selected clip's. */
function clipSong(): Source | null {
  const clip = selectedClip();
  return (clip && sourceOf(clip.sourceId)) ?? null;
}

export function addBeatMapperCommands(): void {
  addCommand({
    id: 'tempo.beatMapper',
    label: 'Beatmapper (map the beats)…',
    place: [{ group: 'tempo.clip', before: 'tempo.beatmatch' }],
    run: () => {
      const src = clipSong();
      if (src) void openBeatmapper(src);
    },
  });
}
