// One chain of nodes per track: in → (vocal chain) → DJ filter → tone → fader → automation gain →
// panner → the master chain, with the echo and reverb returns feeding the fader so that they
// follow the track's volume, automation and pan. The dry signal is never reduced by the returns.

import type { MixInput } from './mixInput';
import { roomConvolver } from './reverbRoom';
import { buildVocalChain } from './vocalChain';
import { trackVocalLevel } from './vocalLevel';
import type { FxSettings } from '../model/effects';
import { anySolo, filterFreqs, trackLevel } from '../model/mixer';
import type { Track } from '../model/project';
import type { TempoMap } from '../model/tempoMap';
import { presetOf } from '../model/vocalPresets';

export const EQ_BASS_HZ = 150;
export const EQ_TREBLE_HZ = 5000;
/** The DJ filter's resonance: a gentle bump at the corner that makes the sweep audible. */
const DJ_FILTER_Q = 0.9;
const ECHO_MAX_DELAY = 10;
/** Each repeat is darker than the one before. */
const ECHO_TONE_HZ = 3800;
/** Meters read the latest this many samples. */
export const METER_WINDOW = 1024;

export interface TrackNodes {
  readonly in: GainNode;
  readonly hp: BiquadFilterNode;
  readonly lp: BiquadFilterNode;
  readonly bass: BiquadFilterNode;
  /** The end of the tone control, where echo and reverb are taken. */
  readonly treble: BiquadFilterNode;
  /** The fader: the track level. */
  readonly g: GainNode;
  /** Driven by the volume automation line. */
  readonly autoG: GainNode;
  readonly p: StereoPannerNode;
  /** Live playback only. */
  readonly meter: AnalyserNode | null;
  readonly echo: { readonly d: DelayNode; readonly fb: GainNode; readonly wet: GainNode } | null;
  readonly rev: { readonly wet: GainNode; readonly size: number } | null;
  /** "preset:amount" of the vocal chain built, or "off". */
  readonly vocal: string;
}

export type TrackNodeMap = ReadonlyMap<string, TrackNodes>;

/** What decides whether the vocal chain must be built anew: the preset and its amount. */
export function vocalText(fx: FxSettings): string {
  if (!presetOf(fx.vocal.preset)) return 'off';
  return `${fx.vocal.preset}:${Math.min(1, Math.max(0, fx.vocal.amount))}`;
}

/** Seconds of the echo's delay: its time in beats at the tempo of beat 0. */
export function echoDelay(fx: FxSettings, tempo: TempoMap): number {
  return (fx.echo.time * 60) / tempo.bpmAt(0);
}

function gain(ctx: BaseAudioContext, value: number): GainNode {
  const node = ctx.createGain();
  node.gain.value = value;
  return node;
}

function filter(ctx: BaseAudioContext, type: BiquadFilterType, frequency: number, q?: number): BiquadFilterNode {
  const node = ctx.createBiquadFilter();
  node.type = type;
  node.frequency.value = frequency;
  if (q !== undefined) node.Q.value = q;
  return node;
}

export interface TrackSetup extends MixInput {
  /** Live playback gets meters; offline renders do not. */
  readonly meters: boolean;
}

function buildTrack(ctx: BaseAudioContext, dest: AudioNode, t: Track, solo: boolean, setup: TrackSetup): TrackNodes {
  const { fx } = t;
  const freqs = filterFreqs(fx.filter, ctx.sampleRate / 2);
  const input = gain(ctx, 1);
  const hp = filter(ctx, 'highpass', freqs.hp, DJ_FILTER_Q);
  const lp = filter(ctx, 'lowpass', freqs.lp, DJ_FILTER_Q);
  const bass = filter(ctx, 'lowshelf', EQ_BASS_HZ);
  bass.gain.value = fx.eq.bass;
  const treble = filter(ctx, 'highshelf', EQ_TREBLE_HZ);
  treble.gain.value = fx.eq.treble;
  const g = gain(ctx, trackLevel(t, solo));
  const autoG = gain(ctx, 1);
  const p = ctx.createStereoPanner();
  p.pan.value = t.pan;

  const preset = presetOf(fx.vocal.preset);
  if (preset) {
    const level = trackVocalLevel(t, setup.clips, setup.sources);
    const chain = buildVocalChain(ctx, preset, Math.min(1, Math.max(0, fx.vocal.amount)), level);
    input.connect(chain.input);
    chain.output.connect(hp);
  } else {
    input.connect(hp);
  }
  hp.connect(lp).connect(bass).connect(treble).connect(g).connect(autoG).connect(p).connect(dest);

  let meter: AnalyserNode | null = null;
  if (setup.meters) {
    meter = ctx.createAnalyser();
    meter.fftSize = METER_WINDOW;
    p.connect(meter);
  }

  let echo: TrackNodes['echo'] = null;
  if (fx.echo.on) {
    const d = ctx.createDelay(ECHO_MAX_DELAY);
    d.delayTime.value = echoDelay(fx, setup.tempo);
    const tone = filter(ctx, 'lowpass', ECHO_TONE_HZ);
    const fb = gain(ctx, fx.echo.feedback);
    const wet = gain(ctx, fx.echo.mix);
    treble.connect(d).connect(tone).connect(fb).connect(d);
    tone.connect(wet).connect(g);
    echo = { d, fb, wet };
  }

  let rev: TrackNodes['rev'] = null;
  if (fx.reverb.on) {
    const conv = roomConvolver(ctx, fx.reverb.size);
    const wet = gain(ctx, fx.reverb.mix);
    treble.connect(conv).connect(wet).connect(g);
    rev = { wet, size: fx.reverb.size };
  }

  return { in: input, hp, lp, bass, treble, g, autoG, p, meter, echo, rev, vocal: vocalText(fx) };
}

/** The chains of every track, each ending in `dest`, by track id. */
export function buildTrackNodes(ctx: BaseAudioContext, dest: AudioNode, setup: TrackSetup): Map<string, TrackNodes> {
  const solo = anySolo(setup.tracks);
  return new Map(setup.tracks.map((t) => [t.id, buildTrack(ctx, dest, t, solo, setup)]));
}
