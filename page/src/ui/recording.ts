// Recording a voice-over: R or the Rec button opens the input, plays the mix from the playhead
// (after a count-in) and captures the input on the audio thread; stopping, pausing or any restart
// of playback finishes the take, which is saved as a WAV and placed on the timeline.
//
// A take passes idle → opening the input → counting in → recording → flushing → saving → idle.
// Rec while a take still flushes or saves is ignored: the take being saved is not a second one.

import { addMediaSource } from '../audio/mediaSources';
import { startCapture, type Capture } from '../audio/capture';
import type { CaptureBlock } from '../audio/captureMessages';
import { closeMic, inputLatency, openMic } from '../audio/microphone';
import { audio, audioMaster } from '../audio/output';
import { PlanarAudio } from '../audio/decodedAudio';
import { roomConvolver } from '../audio/reverbRoom';
import {
  isPlaying,
  loopPassScheduled,
  pause,
  playbackStart,
  setRecordingEnd,
  startPlay,
  stopAndReturn,
  takeMustFinish,
} from '../audio/playback';
import { pushUndo } from '../edit/editPath';
import { discardTake, makeVoiceTrack, placeFinishedTake } from '../edit/takes';
import { editor } from '../model/editor';
import { afterEdit } from '../model/lifecycle';
import { setStatus, toast } from '../model/messages';
import { state } from '../model/project';
import {
  discardReason,
  inputName,
  levelFill,
  MIN_REGION_BEATS,
  PeakBins,
  placeTake,
  punchPlay,
  readMic,
  readRecOpts,
  takeStamp,
  takeTrack,
  type MicChoice,
} from '../model/recording';
import type { Snapshot } from '../model/snapshot';
import { currentTempoMap } from '../model/tempoMap';
import type { Beats } from '../model/units';
import { updateEditTools } from './commandButtons';
import { updateEmptyHint } from './emptyHint';
import { redraw } from './view';

/** Waiting for playback to be scheduled gives up after this long: a stalled device must not hang the editor. */
const SCHEDULE_WAIT_MS = 2000;
/** Monitoring with reverb: the room's length and how much of it is heard. */
const MONITOR_ROOM_SEC = 1.8;
const MONITOR_WET = 0.3;

/** The take being recorded. */
export interface Rec {
  readonly chunks: CaptureBlock[];
  frames: number;
  /** Audio-clock time of the first captured frame; null until the first block arrives. */
  startAt: number | null;
  /** Input, output and base latency together (s). */
  readonly latency: number;
  readonly loopWas: boolean;
  readonly loopStart: Beats;
  readonly loopEnd: Beats;
  /** Loop recording: the audio-clock start of every pass round the loop. */
  readonly passes: number[] | null;
  readonly punch: { readonly ls: Beats; readonly le: Beats } | null;
  /** Playback's first beat and when it is heard; null until playback is scheduled. */
  b0: Beats | null;
  t0: number | null;
  readonly trackId: string;
  /** The undo step of the track made for this take, or null when it went on a track there was. */
  readonly madeStep: Snapshot | null;
  readonly peaks: PeakBins;
  peak: number;
  readonly mic: MicChoice;
  readonly sampleRate: number;
  readonly input: MediaStreamAudioSourceNode;
  readonly monitor: AudioNode[];
  capture: Capture | null;
  stopPasses: (() => void) | null;
}

/** A finished take being saved: drawn until its clip exists. */
export interface Saving {
  readonly trackId: string;
  readonly startBeat: Beats;
  readonly seconds: number;
  /** Input before the take's first frame (count-in, waiting), seconds. */
  readonly skipSec: number;
  readonly peaks: PeakBins;
}

let rec: Rec | null = null;
let saving: Saving | null = null;
/** Set while a take flushes or saves; resolves when it is on the timeline (or thrown away). */
let finishing: Promise<void> | null = null;
/** Set while the input opens and playback starts, so a second Rec meanwhile does nothing. */
let starting = false;
/** The latest input level, 0 … 1, that the Rec button fills to. */
let level = 0;

export function recording(): Rec | null {
  return rec;
}

export function savingTake(): Saving | null {
  return saving;
}

/** The last finished take's work, for whoever waits on it (tests, the project save). */
export function takeFinished(): Promise<void> {
  return finishing ?? Promise.resolve();
}

function hasRegion(): boolean {
  return editor.loop.end - editor.loop.start >= MIN_REGION_BEATS;
}

/** R and the Rec button: start, or stop (returning where playback started), which finishes the take. */
export function toggleRecording(): void {
  if (!rec) void startRecording();
  else if (isPlaying()) stopAndReturn();
  else void finishRecording();
}

function showRecLevel(r: Rec, block: CaptureBlock): void {
  const m = r.peaks.add(block.L, block.R);
  r.peak = Math.max(r.peak, m);
  level = levelFill(m);
  const button = document.getElementById('btnRec');
  if (button) button.style.setProperty('--rec-level', String(level));
}

/**
 * Hands a captured block to the running take, as the capture does; the test hook feeds long
 * takes through here for measurements.
 */
export function addCapturedBlock(block: CaptureBlock): void {
  if (rec) onBlock(rec, block);
}

function onBlock(r: Rec, block: CaptureBlock): void {
  if (rec !== r) return;
  r.startAt ??= block.t0;
  r.chunks.push(block);
  r.frames += block.L.length;
  showRecLevel(r, block);
}

function monitorInput(ctx: AudioContext, input: AudioNode): AudioNode[] {
  const mode = readRecOpts().monitor;
  if (mode === 'off') return [];
  const dry = ctx.createGain();
  input.connect(dry);
  dry.connect(audioMaster());
  if (mode === 'dry') return [dry];
  const room = roomConvolver(ctx, MONITOR_ROOM_SEC);
  const wet = ctx.createGain();
  wet.gain.value = MONITOR_WET;
  input.connect(room);
  room.connect(wet);
  wet.connect(audioMaster());
  return [dry, room, wet];
}

function markRecording(on: boolean): void {
  const button = document.getElementById('btnRec');
  button?.classList.toggle('recording', on);
  if (!on) button?.style.removeProperty('--rec-level');
  const hint = document.getElementById('emptyHint');
  if (on && hint) hint.hidden = true;
  else updateEmptyHint();
  updateEditTools();
  redraw();
}

function waitForSchedule(started: Promise<void>): Promise<void> {
  return Promise.race([started, new Promise<void>((resolve) => setTimeout(resolve, SCHEDULE_WAIT_MS))]);
}

export async function startRecording(): Promise<void> {
  if (rec || finishing || starting) return;
  starting = true;
  try {
    await begin();
  } finally {
    starting = false;
  }
}

async function begin(): Promise<void> {
  const ctx = audio();
  if (ctx.state !== 'running') await ctx.resume();
  const mic = readMic();
  const stream = await openMic(mic);
  if (!stream) return;
  if (isPlaying()) pause();

  const opts = readRecOpts();
  const loopTakes = opts.loopTakes && !opts.punch;
  if ((opts.punch || loopTakes) && !hasRegion()) {
    toast(
      opts.punch
        ? 'Punch-in records inside the loop region — drag on the ruler to set one first'
        : 'Loop recording needs a loop region — drag on the ruler to set one first',
    );
    return;
  }
  const loop = { ...editor.loop };
  if (loopTakes) {
    editor.loop.on = true;
    editor.playhead = loop.start;
  } else {
    editor.loop.on = false;
    if (opts.punch) editor.playhead = punchPlay(loop.start, loop.end, state.beatsPerBar).from;
  }

  const input = ctx.createMediaStreamSource(stream);
  const monitor = monitorInput(ctx, input);

  let track = takeTrack(state.tracks, editor.focusTrackId, opts.punch);
  let madeStep: Snapshot | null = null;
  if (!track) {
    madeStep = pushUndo();
    track = makeVoiceTrack();
  }
  editor.focusTrackId = track.id;
  afterEdit({ tracks: true, selection: true, view: true });

  const r: Rec = {
    chunks: [],
    frames: 0,
    startAt: null,
    latency: inputLatency(stream) + (ctx.outputLatency || 0) + (ctx.baseLatency || 0),
    loopWas: loop.on,
    loopStart: loop.start,
    loopEnd: loop.end,
    passes: loopTakes ? [] : null,
    punch: opts.punch ? { ls: loop.start, le: loop.end } : null,
    b0: null,
    t0: null,
    trackId: track.id,
    madeStep,
    peaks: new PeakBins(ctx.sampleRate),
    peak: 0,
    mic,
    sampleRate: ctx.sampleRate,
    input,
    monitor,
    capture: null,
    stopPasses: null,
  };
  rec = r;
  r.capture = await startCapture(ctx, input, (block) => onBlock(r, block));
  if (rec !== r) {
    // Finished while the capture was starting.
    await r.capture.stop();
    return;
  }
  markRecording(true);

  setRecordingEnd(r.punch ? punchPlay(r.punch.ls, r.punch.le, state.beatsPerBar).end : Infinity);
  // Listening from before the start: a short loop's second pass may be scheduled with the first.
  const passes = r.passes;
  if (passes) r.stopPasses = loopPassScheduled.listen((t) => passes.push(t));
  const countBeats = opts.countIn * state.beatsPerBar;
  const delay = countBeats * (60 / currentTempoMap().bpmAt(editor.playhead));
  await waitForSchedule(startPlay(delay, countBeats));
  if (rec !== r) return;
  const start = playbackStart();
  r.b0 = start?.b0 ?? editor.playhead;
  r.t0 = start?.t0 ?? ctx.currentTime;
  passes?.unshift(r.t0);
  toast(
    r.passes
      ? "Loop recording… every pass round the loop is a take. Stop when you're done."
      : r.punch
        ? 'Punch-in… recording starts at the loop region and stops at its end.'
        : 'Recording… press R, Space or Stop to finish',
  );
}

/** The captured frames after the first `skip`, as one stereo buffer. */
function takeAudio(r: Rec, skip: number): PlanarAudio {
  const frames = r.frames - skip;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  let at = -skip;
  for (const { L, R } of r.chunks) {
    const from = Math.max(0, -at);
    if (from < L.length) {
      left.set(L.subarray(from), at + from);
      right.set(R.subarray(from), at + from);
    }
    at += L.length;
  }
  return new PlanarAudio([left, right], r.sampleRate);
}

export function finishRecording(): Promise<void> {
  const r = rec;
  if (!r) return takeFinished();
  rec = null;
  setRecordingEnd(null);
  r.stopPasses?.();
  const work = finish(r).finally(() => {
    finishing = null;
    saving = null;
    setStatus('rec', '');
    redraw();
  });
  finishing = work;
  markRecording(false);
  return work;
}

async function finish(r: Rec): Promise<void> {
  await r.capture?.stop();
  r.input.disconnect();
  for (const node of r.monitor) node.disconnect();
  editor.loop.on = r.loopWas;
  afterEdit({ view: true });

  const input = inputName(r.mic);
  const t0 = r.t0 ?? r.startAt ?? 0;
  const place =
    r.startAt === null
      ? null
      : placeTake(
          { startAt: r.startAt, latency: r.latency, t0, b0: r.b0 ?? editor.playhead, sampleRate: r.sampleRate },
          currentTempoMap(),
        );
  const kept = place ? r.frames - place.skip : 0;
  const reason = discardReason(
    { blocks: r.chunks.length, frames: kept, sampleRate: r.sampleRate, peak: r.peak },
    input,
  );
  // No block at all has no place either, and its own reason.
  if (reason !== null || place === null) {
    if (reason) toast(reason);
    discardTake(r.trackId, r.madeStep);
    updateEmptyHint();
    return;
  }

  const take = takeAudio(r, place.skip);
  r.chunks.length = 0;
  const seconds = take.length / take.sampleRate;
  saving = {
    trackId: r.trackId,
    startBeat: place.startBeat,
    seconds,
    skipSec: place.skip / r.sampleRate,
    peaks: r.peaks,
  };
  setStatus('rec', 'Saving the recording…');
  redraw();
  const src = await addMediaSource(take, 'Recordings', `${editor.projectName} - voice-over ${takeStamp(new Date())}`);
  placeFinishedTake({
    sourceId: src.id,
    seconds,
    startBeat: place.startBeat,
    trackId: r.trackId,
    madeStep: r.madeStep,
    punch: r.punch,
    loop: r.passes
      ? {
          passes: r.passes,
          bufStart: place.recStart + place.skip / r.sampleRate,
          start: r.loopStart,
          end: r.loopEnd,
        }
      : null,
    // A take the host could not write is only in memory: the message says so, as it replaces the
    // saving's own.
    saved: src.serverPath
      ? ' — saved in your Music folder'
      : ' — it could not be saved, so it is only in memory: save the project to keep it',
  });
}

/** Changing the input while a take runs is refused; otherwise the next take opens the new one. */
export function inputMayChange(): boolean {
  if (rec || starting) {
    toast('Finish the recording first');
    return false;
  }
  closeMic();
  return true;
}

/** A take finishes whenever playback pauses, stops or restarts; the returned function stops that. */
export function followPlaybackForTakes(): () => void {
  return takeMustFinish.listen(() => void finishRecording());
}
