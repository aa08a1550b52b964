// The singer's typical level on a track, which places a vocal preset's compressor: the median
// loudness of the sung parts of each clip's file, measured once per file.

import type { DecodedAudio } from './decodedAudio';
import './sourceRecord';
import type { Clip, Track } from '../model/project';
import type { Source } from '../model/source';
import { DEFAULT_VOCAL_LEVEL } from '../model/vocalPresets';

declare module '../model/source' {
  interface Source {
    /** The singer's level in the file, dB; measured on first need. */
    vocalLevel?: number;
  }
}

const WINDOW_SEC = 0.05;
/** Windows this far below the loudest are pauses and breaths, not singing. */
const SINGING_RANGE_DB = 30;

/**
 * The median RMS level (dB) of the loud windows of channel 0. Every second
 * sample is enough for a level and halves the work of a rebuild during playback.
 */
export function singingLevel(audio: DecodedAudio): number {
  const k = Math.round(audio.sampleRate * WINDOW_SEC);
  const x = audio.getChannelData(0);
  const levels: number[] = [];
  let loudest = -Infinity;
  for (let start = 0; k > 0 && start + k <= x.length; start += k) {
    let sum = 0;
    for (let i = start; i < start + k; i += 2) sum += x[i]! * x[i]!;
    const level = 10 * Math.log10((2 * sum) / k + 1e-12);
    levels.push(level);
    loudest = Math.max(loudest, level);
  }
  const singing = levels.filter((l) => l > loudest - SINGING_RANGE_DB).sort((a, b) => a - b);
  return singing.length ? singing[Math.floor(singing.length / 2)]! : DEFAULT_VOCAL_LEVEL;
}

function sourceLevel(src: Source & { buffer: DecodedAudio }): number {
  return (src.vocalLevel ??= singingLevel(src.buffer));
}

/** The median of the track's clip levels (file level plus clip gain); −24 dB without decoded clips. */
export function trackVocalLevel(t: Track, clips: readonly Clip[], sources: ReadonlyMap<string, Source>): number {
  const levels: number[] = [];
  for (const c of clips) {
    if (c.trackId !== t.id) continue;
    const src = sources.get(c.sourceId);
    if (!src?.buffer) continue;
    levels.push(sourceLevel(src as Source & { buffer: DecodedAudio }) + 20 * Math.log10(c.gain || 1));
  }
  levels.sort((a, b) => a - b);
  return levels.length ? levels[Math.floor(levels.length / 2)]! : DEFAULT_VOCAL_LEVEL;
}
