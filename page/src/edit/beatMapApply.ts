// Applying a map made in the beat mapper: the song takes it, its stems share it, its clips move so
// that its downbeats land on bar lines, and the project may take its tempo — all one undo step.

import { edit } from './editPath';
import { tempoChange } from './tempo';
import { saveCache } from '../audio/analysisCache';
import { shareStemTiming } from '../audio/sharedTiming';
import { sourceHooks } from '../audio/sourceHooks';
import { requestStretch } from '../audio/stretchQueue';
import { barsMapped, bmAvgBpm, fmtBpm, lineUpShift, type Anchors } from '../model/beatMapper';
import { editor } from '../model/editor';
import { toast } from '../model/messages';
import { state } from '../model/project';
import type { Source } from '../model/source';
import { srcBeatAt, srcBpmAt, srcTimeAtBeat } from '../model/sourceTiming';
import { stemDir } from '../model/stemTiming';

export interface ApplyChoices {
  /** Move the clips of the song and its stems so that its downbeats land on bar lines. */
  readonly lineUp: boolean;
  /** The start tempo becomes the song's tempo just after its first anchor. */
  readonly projectTempo: boolean;
}

const round = (x: number, decimals: number) => Math.round(x * 10 ** decimals) / 10 ** decimals;

/** The song and the other stems of its stems folder. */
function songAndStems(src: Source): Source[] {
  const dir = stemDir(src);
  if (dir === null) return [src];
  return [src, ...[...editor.sources.values()].filter((s) => s !== src && !s.missing && stemDir(s) === dir)];
}

/** True when any clip on the timeline plays a file other than the song or its stems. */
export function otherSongsPlaced(src: Source): boolean {
  const family = new Set(songAndStems(src).map((s) => s.id));
  return state.clips.some((c) => !family.has(c.sourceId));
}

/** Gives the song the map; false (and nothing changes) with fewer than two anchors. */
export function applyBeatMap(src: Source, anchors: Anchors, choices: ApplyChoices): boolean {
  if (anchors.length < 2) return false;
  const bpb = state.beatsPerBar;
  edit({ sources: true, clips: true, tempo: true, view: true }, () => {
    const sorted = [...anchors].sort((a, b) => a.t - b.t);
    src.beatMap = sorted.map((a) => ({ t: round(a.t, 5), beat: a.beat }));
    src.bpm = round(bmAvgBpm(sorted, 0), 3);
    src.firstBeat = srcTimeAtBeat(src, 0);
    src.markA = null;
    src.beatmatch = true;
    shareStemTiming(src);
    const family = songAndStems(src);
    if (choices.lineUp) {
      const ids = new Set(family.map((s) => s.id));
      for (const c of state.clips) {
        if (!ids.has(c.sourceId)) continue;
        c.startBeat += lineUpShift(srcBeatAt(src, c.offset) - c.startBeat, c.startBeat, bpb);
      }
    }
    if (choices.projectTempo) tempoChange(round(srcBpmAt(src, sorted[0]!.t + 0.1) ?? 0, 2), 0)?.();
    saveCache(src);
    for (const s of family) if (s === src || s.buffer) requestStretch(s);
    sourceHooks.updateLibRow?.(src);
  });
  const n = barsMapped(src.beatMap!);
  toast(
    src.beatMap!.length > 2
      ? `Beat map applied — ${n} bars follow the song's drift`
      : `Beat map applied — ${fmtBpm(src.bpm!)} BPM`,
  );
  return true;
}
