// The beat mapper's preview: the song from a point, with a click on every beat of the map being
// made, straight into the output's gain stage (not through the project's master chain). The
// builder is handed its context and start time, so an offline render hears what the dialog plays.

import type { DecodedAudio } from './decodedAudio';
import { click, type ClickShape } from './metronome';
import { playable } from './playable';
import type { FileSec } from '../model/units';

/** One preview plays at most this long. */
export const PREVIEW_SECONDS = 45;
const SONG_GAIN = 0.8;
const BAR_PEAK = 0.45;
const BEAT_PEAK = 0.28;
const PREVIEW_CLICK: ClickShape = { decayEnd: 0.05, stopAfter: 0.06 };

/** The beats of the map being made. */
export interface PreviewGrid {
  beatAt(t: FileSec): number;
  timeAt(beat: number): FileSec;
  readonly beatsPerBar: number;
}

export interface BmPreview {
  readonly player: AudioBufferSourceNode;
  readonly clicks: AudioScheduledSourceNode[];
  /** Context time at which second `from` of the file sounds. */
  readonly t0: number;
  readonly from: FileSec;
  /** The second of the file where the preview ends. */
  readonly end: FileSec;
}

/** Schedules the song from `from` at context time `when`, with its clicks, until `end`. */
export function startBmPreview(
  ctx: BaseAudioContext,
  dest: AudioNode,
  audio: DecodedAudio,
  grid: PreviewGrid,
  from: FileSec,
  when: number,
): BmPreview {
  const end = Math.min(audio.duration, from + PREVIEW_SECONDS);
  const gain = ctx.createGain();
  gain.gain.value = SONG_GAIN;
  gain.connect(dest);
  const player = ctx.createBufferSource();
  player.buffer = playable(ctx, audio);
  player.connect(gain);
  player.start(when, from, Math.max(0, end - from));
  const clicks: AudioScheduledSourceNode[] = [];
  const setup = { ctx, dest, beatsPerBar: grid.beatsPerBar };
  for (let k = Math.ceil(grid.beatAt(from) - 1e-6); ; k++) {
    const t = grid.timeAt(k);
    if (!(t <= end)) break;
    const bar = k % grid.beatsPerBar === 0;
    click(setup, when + (t - from), bar, bar ? BAR_PEAK : BEAT_PEAK, clicks, PREVIEW_CLICK);
  }
  return { player, clicks, t0: when, from, end };
}

export function stopBmPreview(preview: BmPreview): void {
  for (const node of [preview.player, ...preview.clicks]) {
    try {
      node.stop();
    } catch {
      // Never started or already stopped: nothing to stop.
    }
    node.disconnect();
  }
}
