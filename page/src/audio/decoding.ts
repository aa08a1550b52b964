// A source's file becomes sound and numbers: read, decoded, examined for loop information,
// overviewed, and on its first decode measured for tempo and key. The results are kept in the
// analysis cache, so later runs of the program measure nothing again.

import { saveCache } from './analysisCache';
import { decodeAiff } from './aiff';
import type { DecodedAudio } from './decodedAudio';
import { detect } from './detection';
import { applyLoopInfo, readLoopInfo, type LoopInfo } from './loopInfo';
import { computePeaks } from './peaks';
import { sourceHooks } from './sourceHooks';
import './sourceRecord';
import { audio } from './output';
import { editor } from '../model/editor';
import type { Source } from '../model/source';

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// One decode per source at a time; concurrent callers share it.
const inFlight = new WeakMap<Source, Promise<DecodedAudio>>();

/** The platform's decoder, resampling to the audio output's rate. */
function decodeOnPlatform(bytes: ArrayBuffer): Promise<DecodedAudio> {
  return audio().decodeAudioData(bytes);
}

/** Loop files take their own timing, unless the user set the tempo by hand. */
function applyLoopRule(src: Source, info: LoopInfo | null, duration: number): void {
  const changedByHand = src.detectedBpm != null && src.bpm !== src.detectedBpm;
  if (info && !changedByHand) {
    // Cleared so that the loop's tempo fills it; given back when the loop's timing is not taken,
    // so a long song named "… 128 BPM" keeps the tempo it had.
    const bpm = src.bpm;
    src.bpm = null;
    if (applyLoopInfo(src, info, duration)) return;
    src.bpm = bpm;
  }
  src.loopKind = null;
}

/** The stems of the source's song share one timing once one of them was measured. */
function shareStemTimingLater(src: Source): void {
  const { stemDir, syncStemGroups } = sourceHooks;
  const dir = stemDir?.(src);
  if (!dir || !syncStemGroups) return;
  // Not awaited: the sharing may need this very file decoded.
  setTimeout(() => {
    const folder = [...editor.sources.values()].filter((s) => stemDir?.(s) === dir);
    syncStemGroups(folder).catch((error: unknown) => console.error(`Sharing the timing of ${dir} failed:`, error));
  }, 0);
}

async function decodeAndAnalyse(src: Source, file: NonNullable<Source['file']>): Promise<DecodedAudio> {
  try {
    const bytes = await file.arrayBuffer();
    // Read before decoding: the platform decoder takes the bytes over.
    const info = src.loopKind === undefined ? readLoopInfo(bytes, src.name) : null;
    const decoded = decodeAiff(bytes) ?? (await decodeOnPlatform(bytes));
    const duration = decoded.length / decoded.sampleRate;
    src.duration = duration;
    src.peaks ??= computePeaks(decoded);
    if (src.loopKind === undefined) applyLoopRule(src, info, duration);

    // The overview and the mix for the measurements each take tens of milliseconds on a long
    // song: the interface gets a turn between them.
    await nextTask();
    const measured = await detect(decoded, { tempo: src.detectedBpm == null, key: src.key === undefined });
    if (measured.tempo !== undefined) {
      const tempo = measured.tempo;
      if (tempo) {
        src.detectedBpm = tempo.bpm;
        src.detectedFirstBeat = tempo.firstBeat;
        src.bpm ??= tempo.bpm;
        src.firstBeat = tempo.firstBeat;
      } else {
        // Measured, no tempo found.
        src.detectedBpm = 0;
      }
      shareStemTimingLater(src);
    }
    if (measured.key !== undefined && src.key === undefined) {
      src.key = measured.key && { pc: measured.key.pc, mode: measured.key.mode };
    }
    src.analyzed = true;
    // A file that failed before and reads now is no longer shown as broken.
    src.error = false;
    saveCache(src);
    src.buffer = decoded;
    return decoded;
  } catch (error) {
    src.error = true;
    sourceHooks.updateLibRow?.(src);
    throw error;
  }
}

/**
 * The source's decoded audio, decoding (and on first use analysing) the file. Once it resolves,
 * `buffer`, `duration` and `peaks` are set, `analyzed` is true, `loopKind` and `key` are no longer
 * absent, `detectedBpm` is not null, and the cache entry is written.
 */
export function ensureDecoded(src: Source): Promise<DecodedAudio> {
  if (src.buffer) return Promise.resolve(src.buffer);
  if (!src.file) return Promise.reject(new Error(`${src.name} is missing`));
  let decoding = inFlight.get(src);
  if (!decoding) {
    decoding = decodeAndAnalyse(src, src.file).finally(() => inFlight.delete(src));
    inFlight.set(src, decoding);
  }
  return decoding;
}

/** Detects the key of a decoded source that has none yet. */
export async function ensureKey(src: Source): Promise<void> {
  if (src.key !== undefined || !src.buffer) return;
  const { key } = await detect(src.buffer, { tempo: false, key: true });
  if (src.key !== undefined) return;
  src.key = key ? { pc: key.pc, mode: key.mode } : null;
  saveCache(src);
}
