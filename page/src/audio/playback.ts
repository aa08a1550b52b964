// Live playback: a fresh graph on every start, scheduled ahead on the output clock from the
// playhead; a loop is scheduled pass by pass about half a second ahead. Nothing is edited into a
// running graph: an edit while playing tears it down and schedules again from the current beat.

import { ensureDecoded } from './decoding';
import { buildMaster, type MasterChain } from './masterChain';
import { countInClicks, type ClickSetup } from './metronome';
import { currentMix, type MixInput } from './mixInput';
import { audio, audioMaster } from './output';
import { stockRooms } from './reverbRoom';
import { scheduleRange, type RangeSetup } from './scheduleRange';
import { stretchNews } from './stretchQueue';
import { buildTrackNodes, echoDelay, METER_WINDOW, vocalText, type TrackNodes } from './trackNodes';
import { Announcer } from '../model/announcer';
import { hasEnv } from '../model/automation';
import { editor } from '../model/editor';
import { projectEnd } from '../model/extent';
import { afterEdit, onAfterEdit } from '../model/lifecycle';
import { anySolo, filterFreqs, fxTail, trackLevel } from '../model/mixer';
import { state } from '../model/project';
import type { Source } from '../model/source';
import type { TempoMap } from '../model/tempoMap';
import type { Beats } from '../model/units';

/** Scheduling starts this far ahead of the output clock. */
const START_AHEAD = 0.05;
/** Each loop pass is scheduled when the clock comes this close to it, */
const LOOP_AHEAD = 0.6;
/** checked this often. */
const LOOP_POLL_MS = 100;
/** A shorter loop is not looped. */
const MIN_LOOP_BEATS = 0.25;
/** An endless loop keeps only the latest anchors and players listed. */
const KEEP_ANCHORS = 8;
const KEEP_NODES = 400;
/** The metronome alone plays this many bars. */
const METRONOME_BARS = 64;

/** Output time `t0` plays beat `b0`; later beats follow the tempo map. */
interface Anchor {
  readonly t0: number;
  readonly b0: Beats;
}

/** The graph of one playback start. */
interface Graph {
  readonly ctx: AudioContext;
  /** The project as it was when the graph was built; an edit rebuilds it. */
  readonly mix: MixInput;
  readonly master: MasterChain;
  readonly tracks: Map<string, TrackNodes>;
  /** Every player and click, so that they can be stopped. */
  nodes: AudioScheduledSourceNode[];
  anchors: Anchor[];
  nextLoopWhen: number;
  loopTimer: ReturnType<typeof setInterval> | null;
}

let graph: Graph | null = null;
let playing = false;
/** Where the user started, for stop-and-return. */
let playStartBeat: Beats = 0;
/** Where playback stops by itself. */
let endBeat: Beats = Infinity;
/** While recording: where playback ends (past the song's end if need be), else null. */
let recordingEnd: Beats | null = null;
/** Bumped by every start and stop, so a start still waiting for the output is dropped when overtaken. */
let generation = 0;
/** Sources being decoded because playback reached them; playback restarts when each is ready. */
const decoding = new Set<Source>();

/** Playing started or stopped, or the playhead moved: the transport controls follow. */
export const transportChanged = new Announcer<void>();
/** Playback is starting: the library preview pauses. */
export const playbackStarting = new Announcer<void>();
/** Playback stops or jumps: a running recording finishes its take. */
export const takeMustFinish = new Announcer<void>();
/** A new pass round the loop was scheduled: the output time at which it starts. */
export const loopPassScheduled = new Announcer<number>();

export function isPlaying(): boolean {
  return playing;
}

export function playbackEnd(): Beats {
  return endBeat;
}

function clickSetup(ctx: BaseAudioContext): ClickSetup {
  return { ctx, dest: audioMaster(), beatsPerBar: state.beatsPerBar };
}

function rangeSetup(g: Graph): RangeSetup {
  return {
    ...g.mix,
    ctx: g.ctx,
    now: g.ctx.currentTime,
    undecoded: decodeThenRestart,
    clicks: editor.metronomeOn ? { setup: clickSetup(g.ctx), volume: editor.metronomeVol } : null,
  };
}

function decodeThenRestart(src: Source): void {
  if (decoding.has(src)) return;
  decoding.add(src);
  ensureDecoded(src)
    .then(() => {
      if (playing) void restartPlayback();
    })
    // A file that cannot be decoded stays silent; the library marks it.
    .catch(() => undefined)
    .finally(() => decoding.delete(src));
}

function stopNodes(): void {
  const g = graph;
  graph = null;
  if (!g) return;
  for (const node of g.nodes) {
    try {
      node.stop();
    } catch {
      // Already stopped.
    }
  }
  // Silences echo and reverb tails at once.
  for (const t of g.tracks.values()) t.p.disconnect();
  g.master.out.disconnect();
  if (g.loopTimer !== null) clearInterval(g.loopTimer);
}

function loopLength(tempo: TempoMap): number {
  return tempo.beatToSec(editor.loop.end) - tempo.beatToSec(editor.loop.start);
}

/** Schedules every loop pass that the clock is about to reach. */
function loopTick(g: Graph): void {
  const { start, end } = editor.loop;
  while (g.ctx.currentTime > g.nextLoopWhen - LOOP_AHEAD) {
    scheduleRange(rangeSetup(g), g.tracks, start, end, g.nextLoopWhen, g.nodes);
    g.anchors.push({ t0: g.nextLoopWhen, b0: start });
    loopPassScheduled.announce(g.nextLoopWhen);
    g.nextLoopWhen += loopLength(g.mix.tempo);
    if (g.anchors.length > KEEP_ANCHORS) g.anchors = g.anchors.slice(-KEEP_ANCHORS);
    if (g.nodes.length > KEEP_NODES) g.nodes = g.nodes.slice(-KEEP_NODES);
  }
}

/**
 * Builds and schedules from the playhead, after `delay` seconds of count-in holding `countBeats`
 * clicks. Resolves once playing (or when a later start or stop overtook this one).
 */
export async function play(delay = 0, countBeats = 0): Promise<void> {
  const token = ++generation;
  const ctx = audio();
  if (ctx.state !== 'running') await ctx.resume();
  if (token !== generation) return;
  stopNodes();
  playbackStarting.announce();

  const mix = currentMix();
  const { tempo } = mix;
  const master = buildMaster(ctx, audioMaster(), state.master, true);
  const tracks = buildTrackNodes(ctx, master.input, { ...mix, meters: true });
  const g: Graph = { ctx, mix, master, tracks, nodes: [], anchors: [], nextLoopWhen: 0, loopTimer: null };
  graph = g;
  const when = ctx.currentTime + START_AHEAD + delay;
  if (countBeats > 0) countInClicks(clickSetup(ctx), when - delay, countBeats, delay / countBeats, g.nodes);

  let from = editor.playhead;
  const loop = editor.loop;
  if (loop.on && loop.end - loop.start >= MIN_LOOP_BEATS && loop.start <= from && from < loop.end) {
    scheduleRange(rangeSetup(g), tracks, from, loop.end, when, g.nodes);
    g.anchors.push({ t0: when, b0: from });
    g.nextLoopWhen = when + tempo.beatToSec(loop.end) - tempo.beatToSec(from);
    g.loopTimer = setInterval(() => loopTick(g), LOOP_POLL_MS);
    loopTick(g);
    endBeat = Infinity;
  } else {
    let end = projectEnd();
    if (recordingEnd === null && from >= end && end > 0) from = 0;
    if (end <= from && editor.metronomeOn) end = from + METRONOME_BARS * state.beatsPerBar;
    endBeat = recordingEnd ?? tempo.secToBeat(tempo.beatToSec(end) + fxTail(state.tracks, tempo.bpmAt(0)));
    scheduleRange(rangeSetup(g), tracks, from, end, when, g.nodes);
    g.anchors.push({ t0: when, b0: from });
  }
  playing = true;
  transportChanged.announce();
  // An edit while playing builds the graph again: its reverbs are made ready meanwhile.
  stockRooms(
    ctx,
    mix.tracks.filter((t) => t.fx.reverb.on).map((t) => t.fx.reverb.size),
  );
}

/**
 * While a take is recorded playback runs on past the end of the song, up to `end` (a punch-in's)
 * or until stopped (Infinity); null when the take is finished.
 */
export function setRecordingEnd(end: Beats | null): void {
  recordingEnd = end;
}

/** The beat at which the running playback started and the output time at which it is heard. */
export function playbackStart(): { readonly b0: Beats; readonly t0: number } | null {
  const first = playing ? graph?.anchors[0] : undefined;
  return first ? { b0: first.b0, t0: first.t0 } : null;
}

/** Records the playhead as the place to return to, then plays. */
export function startPlay(delay = 0, countBeats = 0): Promise<void> {
  playStartBeat = editor.playhead;
  return play(delay, countBeats);
}

/** The beat being heard now; the playhead when stopped. */
export function currentBeat(): Beats {
  const g = graph;
  if (!playing || !g || !g.anchors.length) return editor.playhead;
  const now = g.ctx.currentTime;
  let anchor = g.anchors[0]!;
  for (const a of g.anchors) if (a.t0 <= now) anchor = a;
  return g.mix.tempo.secToBeat(g.mix.tempo.beatToSec(anchor.b0) + Math.max(0, now - anchor.t0));
}

/** Stops where playback is. */
export function pause(): void {
  takeMustFinish.announce();
  generation++;
  editor.playhead = currentBeat();
  stopNodes();
  playing = false;
  transportChanged.announce();
}

/** Stops and returns the playhead to where playback was started. */
export function stopAndReturn(): void {
  pause();
  editor.playhead = playStartBeat;
  transportChanged.announce();
}

/**
 * Tears the graph down and plays again from `from`; stopping later returns to `returnTo` (by
 * default where the user started).
 */
export function restartPlayback(from: Beats = currentBeat(), returnTo: Beats = playStartBeat): Promise<void> {
  takeMustFinish.announce();
  stopNodes();
  editor.playhead = from;
  playStartBeat = returnTo;
  return play();
}

/** Moves the playhead; while playing, playback jumps there and returns there when stopped. */
export function seek(b: Beats): void {
  editor.playhead = Math.max(0, b);
  if (playing) void restartPlayback(editor.playhead, editor.playhead);
  transportChanged.announce();
}

/** The running graph's master gain and track chains while playing, else null. */
export function liveNodes(): { master: GainNode; tracks: ReadonlyMap<string, TrackNodes> } | null {
  return graph && playing ? { master: graph.master.gain, tracks: graph.tracks } : null;
}

/** Called on every display frame while playing: stops at the end of the project. */
export function followPlayback(): void {
  if (playing && currentBeat() >= endBeat) stopAndReturn();
}

function approach(param: AudioParam, value: number, now: number, timeConstant: number): void {
  param.setTargetAtTime(value, now, timeConstant);
}

/** Applies changed knobs to the running graph; a knob whose setting a line drives stays silent. */
export function applyTrackGains(): void {
  const g = graph;
  if (!playing || !g) return;
  const now = g.ctx.currentTime;
  const nyquist = g.ctx.sampleRate / 2;
  const solo = anySolo(state.tracks);
  for (const t of state.tracks) {
    const n = g.tracks.get(t.id);
    if (!n) continue;
    const { fx } = t;
    approach(n.g.gain, trackLevel(t, solo), now, 0.01);
    if (!hasEnv(t, 'pan')) approach(n.p.pan, t.pan, now, 0.01);
    if (!hasEnv(t, 'filter')) {
      const freqs = filterFreqs(fx.filter, nyquist);
      approach(n.lp.frequency, freqs.lp, now, 0.02);
      approach(n.hp.frequency, freqs.hp, now, 0.02);
    }
    if (!hasEnv(t, 'bass')) approach(n.bass.gain, fx.eq.bass, now, 0.02);
    if (!hasEnv(t, 'treble')) approach(n.treble.gain, fx.eq.treble, now, 0.02);
    if (n.echo) {
      approach(n.echo.d.delayTime, echoDelay(fx, g.mix.tempo), now, 0.03);
      approach(n.echo.fb.gain, fx.echo.feedback, now, 0.02);
      if (!hasEnv(t, 'echo')) approach(n.echo.wet.gain, fx.echo.mix, now, 0.02);
    }
    if (n.rev && !hasEnv(t, 'reverb')) approach(n.rev.wet.gain, fx.reverb.mix, now, 0.02);
  }
}

/** A track's effects need new nodes: built without them, switched on or off, another room or vocal chain. */
function needsNewNodes(g: Graph): boolean {
  return state.tracks.some((t) => {
    const n = g.tracks.get(t.id);
    const { fx } = t;
    return (
      !n ||
      (n.echo !== null) !== fx.echo.on ||
      (n.rev !== null) !== fx.reverb.on ||
      (n.rev !== null && n.rev.size !== fx.reverb.size) ||
      n.vocal !== vocalText(fx)
    );
  });
}

/** After effect settings changed: rebuild while playing when nodes must change, else apply the knobs. */
export function fxChanged(): void {
  const g = graph;
  if (!playing || !g) return;
  if (needsNewNodes(g)) void restartPlayback();
  else applyTrackGains();
}

/** After the master volume or limiter changed. */
export function applyMaster(): void {
  const g = graph;
  if (!playing || !g) return;
  if (g.master.limiter !== state.master.limiter) void restartPlayback();
  else approach(g.master.gain.gain, state.master.volume, g.ctx.currentTime, 0.02);
}

export function toggleMetronome(): void {
  editor.metronomeOn = !editor.metronomeOn;
  afterEdit({ view: true });
  if (playing) void restartPlayback();
}

/**
 * While playing, every edit is heard at once: a change to the arrangement restarts playback from
 * the current beat; mixer and master settings are applied to the running graph (which is rebuilt
 * only when an effect needs new nodes); the selection and the view change nothing.
 */
export function followEdits(): () => void {
  return onAfterEdit('playback', (news) => {
    if (!playing) return;
    if (news.tracks || news.clips || news.tempo || news.markers || news.sources) {
      void restartPlayback();
      return;
    }
    if (news.mix) fxChanged();
    if (news.master) applyMaster();
  });
}

/**
 * While playing, stretched copies are heard as soon as they are made: a whole-file copy restarts
 * playback at once (a song playing resampled switches to it), piece copies once the queue ran
 * empty.
 */
export function followStretches(): () => void {
  return stretchNews.listen((news) => {
    if (playing && (news.kind === 'whole' || news.pieces > 0)) void restartPlayback();
  });
}

const meterSamples = new Float32Array(METER_WINDOW);

/**
 * The peak of the latest samples at a meter tap: a track's (by id, after its panner) or the
 * master's (`MASTER_METER`). 0 while stopped or without a tap.
 */
export function meterPeak(id: string): number {
  const g = graph;
  if (!playing || !g) return 0;
  const meter = id === MASTER_METER ? g.master.meter : g.tracks.get(id)?.meter;
  if (!meter) return 0;
  meter.getFloatTimeDomainData(meterSamples);
  let peak = 0;
  for (const x of meterSamples) peak = Math.max(peak, Math.abs(x));
  return peak;
}

export const MASTER_METER = '__master';
