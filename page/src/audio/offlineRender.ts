// The mix as samples: beats a … b rendered offline through the graph live playback builds, with
// the effects' tail. Offline graphs get no meters and no metronome; sources not decoded are
// silent.

import { buildMaster } from './masterChain';
import { currentMix } from './mixInput';
import { scheduleRange } from './scheduleRange';
import { stretchSettled } from './stretchQueue';
import { buildTrackNodes } from './trackNodes';
import { fxTail } from '../model/mixer';
import { state } from '../model/project';
import type { Beats } from '../model/units';

/**
 * Two channels at `sr` Hz of beats a … b and the effects' tail after b, once every stretched copy
 * in the making is done, so beat-matched clips render from their copies.
 */
export async function renderMix(sr: number, a: Beats, b: Beats): Promise<AudioBuffer> {
  await stretchSettled();
  const mix = currentMix();
  const { tempo } = mix;
  const seconds = tempo.beatToSec(b) - tempo.beatToSec(a) + fxTail(mix.tracks, tempo.bpmAt(0));
  const ctx = new OfflineAudioContext(2, Math.ceil(seconds * sr) + 1, sr);
  const master = buildMaster(ctx, ctx.destination, state.master, false);
  const tracks = buildTrackNodes(ctx, master.input, { ...mix, meters: false });
  scheduleRange({ ...mix, ctx, now: 0 }, tracks, a, b, 0, []);
  return ctx.startRendering();
}
