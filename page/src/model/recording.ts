// Voice-over recording's rules, apart from the audio and the interface: where a take lands on the
// timeline, when it is thrown away, which track it goes on, the passes of a loop recording, and
// the remembered input and options.
//
// Two audio-clock times meet here. The capture notes when its first frame arrived (`startAt`);
// playback notes when its first beat is heard (`t0`). Input that arrived at τ was heard at
// τ − latency, so only `startAt` is moved by the latency, once.

import { readJsonSetting, writeSetting } from './settingsStore';
import type { TempoMap } from './tempoMap';
import type { Track } from './project';
import type { Beats, Sec } from './units';

export const REC_OPTS_KEY = 'kalvoren:recopts';
export const MIC_KEY = 'kalvoren:micId';

export type MonitorMode = 'off' | 'dry' | 'reverb';

export interface RecOpts {
  /** Bars of clicks before recording. */
  countIn: 0 | 1 | 2;
  monitor: MonitorMode;
  punch: boolean;
  loopTakes: boolean;
}

export const DEFAULT_REC_OPTS: Readonly<RecOpts> = { countIn: 0, monitor: 'off', punch: false, loopTakes: false };

/** The stored options over the defaults; anything stored that is not a valid value is ignored. */
export function readRecOpts(): RecOpts {
  const stored = readJsonSetting(REC_OPTS_KEY);
  const opts: RecOpts = { ...DEFAULT_REC_OPTS };
  if (!stored || typeof stored !== 'object') return opts;
  const s = stored as Record<string, unknown>;
  if (s.countIn === 0 || s.countIn === 1 || s.countIn === 2) opts.countIn = s.countIn;
  if (s.monitor === 'off' || s.monitor === 'dry' || s.monitor === 'reverb') opts.monitor = s.monitor;
  if (typeof s.punch === 'boolean') opts.punch = s.punch;
  if (typeof s.loopTakes === 'boolean') opts.loopTakes = s.loopTakes;
  return opts;
}

/** `opts` with one option set; punch-in and loop recording exclude each other. */
export function withRecOpt<K extends keyof RecOpts>(opts: RecOpts, key: K, value: RecOpts[K]): RecOpts {
  const next = { ...opts, [key]: value };
  if (key === 'punch' && value) next.loopTakes = false;
  if (key === 'loopTakes' && value) next.punch = false;
  return next;
}

export function storeRecOpts(opts: RecOpts): void {
  writeSetting(REC_OPTS_KEY, JSON.stringify(opts));
}

/** The chosen input; an empty id is the system's default input. */
export interface MicChoice {
  readonly id: string;
  readonly label: string;
}

export function readMic(): MicChoice {
  const stored = readJsonSetting(MIC_KEY) as Partial<MicChoice> | null;
  return {
    id: typeof stored?.id === 'string' ? stored.id : '',
    label: typeof stored?.label === 'string' ? stored.label : '',
  };
}

export function storeMic(mic: MicChoice): void {
  writeSetting(MIC_KEY, JSON.stringify(mic));
}

/** The input as messages name it. */
export function inputName(mic: MicChoice): string {
  if (!mic.id) return 'the default input';
  return mic.label || 'the chosen input';
}

/**
 * The ▾ button's tooltip. The default input is the one the system's sound settings choose; on
 * Linux that is no Windows or Mac setting, so there it is named plainly.
 */
export function micTip(mic: MicChoice, linux: boolean): string {
  const systemDefault = linux ? 'default (system sound setting)' : 'default (Windows/Mac setting)';
  const label = mic.id ? mic.label || 'chosen input' : systemDefault;
  return `Input: ${label} — click to change`;
}

/** An audio input as the device list gives it. */
export interface InputDevice {
  readonly deviceId: string;
  readonly label: string;
}

/** The platform's names for "whichever input is the default": not devices of their own. */
const INPUT_ALIASES = new Set(['default', 'communications']);

/** The real inputs of a device list, each with the name the menu shows. */
export function realInputs(devices: readonly InputDevice[]): Array<{ id: string; label: string; named: boolean }> {
  return devices
    .filter((d) => d.deviceId && !INPUT_ALIASES.has(d.deviceId))
    .map((d, i) => ({ id: d.deviceId, label: d.label || `Input ${i + 1}`, named: !!d.label }));
}

/** When the take's first sample was heard and how much of its start lies before playback. */
export interface TakeTiming {
  /** Audio-clock time of the first captured frame. */
  readonly startAt: number;
  /** Input and output latency together, seconds. */
  readonly latency: number;
  /** Audio-clock time at which playback's first beat `b0` is heard. */
  readonly t0: number;
  readonly b0: Beats;
  readonly sampleRate: number;
}

export interface TakePlace {
  /** When, as heard, the first captured sample happened. */
  readonly recStart: number;
  /** Frames before playback started (count-in, waiting), left out of the take. */
  readonly skip: number;
  readonly startSec: Sec;
  readonly startBeat: Beats;
}

export function placeTake(timing: TakeTiming, tempo: TempoMap): TakePlace {
  const recStart = timing.startAt - timing.latency;
  const skip = Math.max(0, Math.round((timing.t0 - recStart) * timing.sampleRate));
  const startSec = tempo.beatToSec(timing.b0) + Math.max(0, recStart - timing.t0);
  return { recStart, skip, startSec, startBeat: tempo.secToBeat(startSec) };
}

/** Takes shorter than this are no takes. */
export const MIN_TAKE_SEC = 0.3;
/** A take whose loudest sample stays below this (−70 dB) heard nothing. */
export const SILENT_PEAK = 0.0003;

export interface TakeStats {
  readonly blocks: number;
  /** Frames kept after the skip. */
  readonly frames: number;
  readonly sampleRate: number;
  readonly peak: number;
}

/** Why a take is thrown away, as the message says it, or null to keep it. */
export function discardReason(take: TakeStats, input: string): string | null {
  if (take.blocks === 0) {
    return `No sound came in from ${input}. Check it's plugged in and not being used by another app.`;
  }
  if (take.frames / take.sampleRate < MIN_TAKE_SEC) return 'Recording too short — nothing added';
  if (take.peak < SILENT_PEAK) {
    return (
      `The recording was silent — no sound came in from ${input}. Pick your mic with ▾ next to Rec, check it ` +
      "isn't muted, and close apps that may be holding it (like Shure MOTIV Mix)."
    );
  }
  return null;
}

/** The track a take goes on, or null when a new voice-over track is to be made. */
export function takeTrack(tracks: readonly Track[], focusId: string | null, punch: boolean): Track | null {
  const focused = tracks.find((t) => t.id === focusId);
  if (!focused) return null;
  return focused.voice || punch ? focused : null;
}

/** "Voice-over", then "Voice-over 2", … after the voice-over tracks there are. */
export function voiceTrackName(tracks: readonly Track[]): string {
  const n = tracks.filter((t) => t.voice).length + 1;
  return n > 1 ? `Voice-over ${n}` : 'Voice-over';
}

export const VOICE_COLOR = '#ff5f8a';
export const TAKE_COLOR = '#c98aa0';

/** A loop region shorter than this is none. */
export const MIN_REGION_BEATS = 0.25;
/** Playback of a punch-in runs this far past the region, so its last beat is whole. */
export const PUNCH_TAIL_BEATS = 0.25;

/** Where a punch-in over `ls`…`le` starts playing (a bar of run-up) and where playback ends. */
export function punchPlay(ls: Beats, le: Beats, beatsPerBar: number): { from: Beats; end: Beats } {
  return { from: Math.max(0, ls - beatsPerBar), end: le + PUNCH_TAIL_BEATS };
}

/** A pass's start may lie this little before the buffer or its end after it and still count. */
const PASS_SLACK = 0.05;

/**
 * The offsets into the take's buffer (seconds) of each complete pass round the loop. `passes` are
 * their start times on the audio clock; `bufStart` is when, as heard, the buffer's first sample
 * happened.
 */
export function completePasses(passes: readonly number[], bufStart: number, loopSec: number, bufSec: number): number[] {
  return passes.map((t) => t - bufStart).filter((o) => o > -PASS_SLACK && o + loopSec <= bufSec + PASS_SLACK);
}

/** The comp track's name for a recording track named `name`. */
export function compName(name: string): string {
  return name.startsWith('Comp') ? name : `Comp (${name})`;
}

/** "2025-03-07 21.05": the local date and time a take is named after. */
export function takeStamp(d: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}.${two(d.getMinutes())}`;
}

/** How far the Rec button fills for a block whose loudest sample is `m`: −60 dB empty, 0 dB full. */
export function levelFill(m: number): number {
  return Math.min(1, Math.max(0, (20 * Math.log10(m + 1e-9) + 60) / 60));
}

/** Live waveform bins per second of input. */
export const PEAK_BINS_PER_SEC = 200;

/**
 * The live waveform: the loudest sample per 1/200 s of input. A bin is a fractional number of
 * frames long (sample rate / 200), so the bins stay on the input's clock over a long take.
 */
export class PeakBins {
  readonly values: number[] = [];
  readonly #binFrames: number;
  /** Frames into the current bin (fractional). */
  #into = 0;
  #current = 0;

  constructor(sampleRate: number) {
    this.#binFrames = sampleRate / PEAK_BINS_PER_SEC;
  }

  /** Adds a block; answers its loudest sample. */
  add(left: Float32Array, right: Float32Array): number {
    let blockPeak = 0;
    for (let i = 0; i < left.length; i++) {
      const v = Math.max(Math.abs(left[i]!), Math.abs(right[i]!));
      if (v > blockPeak) blockPeak = v;
      if (v > this.#current) this.#current = v;
      this.#into += 1;
      if (this.#into >= this.#binFrames) {
        this.values.push(this.#current);
        this.#current = 0;
        this.#into -= this.#binFrames;
      }
    }
    return blockPeak;
  }

  /** The bin covering `sec` seconds of input (the one still filling included), or 0. */
  at(sec: number): number {
    const i = Math.floor(sec * PEAK_BINS_PER_SEC);
    if (i < 0) return 0;
    if (i < this.values.length) return this.values[i]!;
    return i === this.values.length ? this.#current : 0;
  }
}
