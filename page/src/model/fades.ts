// Fades in force on a clip: its manual fades, and the automatic crossfades where a neighbour on
// its track overlaps one of its ends.

import { clipEnd, clipLenBeats } from './clipTiming';
import { curveFn, type CurveName } from './curves';
import { state, type Clip } from './project';
import type { Beats } from './units';

export interface ClipEnvelope {
  /** The clip's length in beats. */
  readonly len: Beats;
  /** Fade-in and fade-out lengths in force. */
  readonly fi: Beats;
  readonly fo: Beats;
  readonly inCurve: CurveName;
  readonly outCurve: CurveName;
  /** Whether each fade is an automatic crossfade. */
  readonly autoIn: boolean;
  readonly autoOut: boolean;
}

/** Beats between the points that playback sets along a fade. */
const FADE_STEPS = 24;

export function clipEnvelope(c: Clip): ClipEnvelope {
  const len = clipLenBeats(c);
  const cs = c.startBeat;
  const ce = cs + len;
  let autoIn = 0;
  let autoOut = 0;
  for (const o of state.clips) {
    if (o === c || o.trackId !== c.trackId) continue;
    const os = o.startBeat;
    // Only a clip starting before this one ends can overlap it; skip the others before
    // working out where they end.
    if (os >= ce || os === cs) continue;
    const oe = clipEnd(o);
    if (os < cs && cs < oe && oe <= ce) autoIn = Math.max(autoIn, oe - cs);
    if (cs < os && oe >= ce) autoOut = Math.max(autoOut, ce - os);
  }
  const fadeIn = c.fadeIn ?? 0;
  const fadeOut = c.fadeOut ?? 0;
  // The fade-in wins where the two would overlap.
  const fi = Math.max(0, Math.min(len, Math.max(fadeIn, autoIn)));
  const fo = Math.max(0, Math.min(len - fi, Math.max(fadeOut, autoOut)));
  const isAutoIn = autoIn > fadeIn;
  const isAutoOut = autoOut > fadeOut;
  return {
    len,
    fi,
    fo,
    inCurve: isAutoIn ? 'smooth' : (c.fadeInCurve ?? 'linear'),
    outCurve: isAutoOut ? 'smooth' : (c.fadeOutCurve ?? 'linear'),
    autoIn: isAutoIn,
    autoOut: isAutoOut,
  };
}

/** The fade gain 0 … 1 at beat `b`. */
export function envAt(c: Clip, env: ClipEnvelope, b: Beats): number {
  const r = b - c.startBeat;
  let v = 1;
  if (env.fi > 0 && r < env.fi) v = curveFn(env.inCurve)(Math.max(0, r / env.fi));
  if (env.fo > 0 && r > env.len - env.fo) v = Math.min(v, curveFn(env.outCurve)(Math.max(0, (env.len - r) / env.fo)));
  return Math.min(1, Math.max(0, v));
}

/** The beats strictly between `a` and `b` where playback sets gains to follow fades and gain points. */
export function envPoints(c: Clip, env: ClipEnvelope, a: Beats, b: Beats): Beats[] {
  const cs = c.startBeat;
  const ce = cs + env.len;
  const beats: Beats[] = [];
  if (env.fi > 0) for (let i = 1; i <= FADE_STEPS; i++) beats.push(cs + (env.fi * i) / FADE_STEPS);
  if (env.fo > 0) for (let i = 0; i < FADE_STEPS; i++) beats.push(ce - env.fo + (env.fo * i) / FADE_STEPS);
  for (const p of c.gainPts ?? []) beats.push(cs + p.r);
  return beats.filter((x) => x > a && x < b).sort((x, y) => x - y);
}
