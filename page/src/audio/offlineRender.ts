// The mix as samples: beats a … b rendered offline through the graph live playback builds, with
// the effects' tail. Offline graphs get no meters and no metronome; sources not decoded are
// silent.

import { buildMaster } from './masterChain';
import { currentMix } from './mixInput';
import { audio } from './output';
import { scheduleRange } from './scheduleRange';
import { stretchSettled } from './stretchQueue';
import { buildTrackNodes } from './trackNodes';
import { fxTail } from '../model/mixer';
import { state, type Clip } from '../model/project';
import type { Beats } from '../model/units';

/** The renderer can only pause at the start of one of its blocks of this many frames. */
const RENDER_QUANTUM = 128;
/** How often a render reports how far it is: at about every twentieth of its length. */
const PROGRESS_STEPS = 20;

/** Seconds that a render of beats a … b lasts: the range and the effects' tail after it. */
export function renderSeconds(a: Beats, b: Beats): number {
  const { tempo, tracks } = currentMix();
  return Math.max(0, tempo.beatToSec(b) - tempo.beatToSec(a)) + fxTail(tracks, tempo.bpmAt(0));
}

/** Pauses the render at every step to tell how far it is; the last report, 1, is the end. */
function reportProgress(ctx: OfflineAudioContext, onProgress: (fraction: number) => void): void {
  const frames = new Set<number>();
  for (let k = 1; k < PROGRESS_STEPS; k++) {
    const frame = Math.floor((ctx.length * k) / PROGRESS_STEPS / RENDER_QUANTUM) * RENDER_QUANTUM;
    if (frame > 0 && frame < ctx.length) frames.add(frame);
  }
  for (const frame of frames) {
    void ctx.suspend(frame / ctx.sampleRate).then(() => {
      onProgress(frame / ctx.length);
      return ctx.resume();
    });
  }
}

/**
 * Two channels at `sr` Hz of beats a … b (nothing when b is not after a) and the effects' tail
 * after b, rendered once every stretched copy in the making is done, so that beat-matched clips
 * render from their copies. `onProgress` hears fractions of the render from 0 to 1; while the
 * copies are made it has heard nothing yet.
 */
export async function renderMix(
  sr: number,
  a: Beats,
  b: Beats,
  onProgress: (fraction: number) => void = () => {},
): Promise<AudioBuffer> {
  await stretchSettled();
  const mix = currentMix();
  const ctx = new OfflineAudioContext(2, Math.ceil(renderSeconds(a, b) * sr) + 1, sr);
  const master = buildMaster(ctx, ctx.destination, state.master, false);
  const tracks = buildTrackNodes(ctx, master.input, { ...mix, meters: false });
  scheduleRange({ ...mix, ctx, now: 0 }, tracks, a, Math.max(a, b), 0, []);
  onProgress(0);
  reportProgress(ctx, onProgress);
  const rendered = await ctx.startRendering();
  onProgress(1);
  return rendered;
}

/**
 * Only `clips`, beats a … b, at the live output's rate through fresh chains of their tracks
 * (volume, pan, effects, automation) and no master chain: what a bounce holds. The chains are
 * built from the whole project, so a vocal preset measures its track as playback does; the
 * project's clip list is never touched. Exactly the range's length, at least one frame.
 */
export async function renderClips(a: Beats, b: Beats, clips: readonly Clip[]): Promise<AudioBuffer> {
  const mix = currentMix();
  const sr = audio().sampleRate;
  const frames = Math.max(1, Math.ceil((mix.tempo.beatToSec(b) - mix.tempo.beatToSec(a)) * sr));
  const ctx = new OfflineAudioContext(2, frames, sr);
  const tracks = buildTrackNodes(ctx, ctx.destination, { ...mix, meters: false });
  scheduleRange({ ...mix, clips, ctx, now: 0 }, tracks, a, b, 0, []);
  return ctx.startRendering();
}
