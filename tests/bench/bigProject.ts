// The large project the page measurements share, opened in a page of the served editor: 50
// tracks of 8 clips each over ten 30 s songs, the clips overlapping from track to track, fades on
// every other clip and a gain line on every third. What differs per measurement (the songs'
// tempos and rate, the tracks' effects and automation, whether there are clips) is passed in.
import type { Page } from '@playwright/test';

import type { TempoMarker, Track } from '../../page/src/model/project';
import type {} from '../../page/src/testHook';

export const TRACKS = 50;
export const CLIPS_PER_TRACK = 8;
export const SONGS = 10;
export const SONG_SECONDS = 30;

export interface BigProject {
  readonly sampleRate: number;
  /** Each song's own tempo, or null for one played as recorded; `SONGS` of them. */
  readonly songBpm: ReadonlyArray<number | null>;
  /** Waveform peaks made up for the songs, as the timeline draws them. */
  readonly peaks: boolean;
  /** What each of the `TRACKS` tracks has over a new track. */
  readonly tracks: ReadonlyArray<Partial<Omit<Track, 'id'>>>;
  readonly clips: boolean;
  readonly tempos?: readonly TempoMarker[];
}

/** Loads the editor at `url` and lays the project out in it through the editor's own edit path. */
export async function openBigProject(page: Page, url: string, project: BigProject): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(() => globalThis.wavelorn !== undefined);
  await page.evaluate(
    ({ project, perTrack, seconds }) => {
      const w = globalThis.wavelorn;
      const sr = project.sampleRate;
      project.songBpm.forEach((bpm, i) => {
        const id = `song${i}.wav`;
        const src = w.makeSource(new File([], id), id);
        const buffer = new AudioBuffer({ numberOfChannels: 2, length: seconds * sr, sampleRate: sr });
        buffer.getChannelData(0).fill(0.01);
        Object.assign(src, { buffer, duration: seconds, bpm, firstBeat: 0, analyzed: true });
        if (project.peaks) {
          src.peaks = new Float32Array(seconds * 200);
          for (let k = 0; k < src.peaks.length; k++) src.peaks[k] = 0.3 + 0.6 * Math.abs(Math.sin(k / 17));
        }
      });
      const songs = project.songBpm.length;
      w.edit(w.EVERYTHING, () => {
        const { state } = w;
        state.bpm = 120;
        state.tempos = project.tempos ?? [];
        state.tracks = project.tracks.map((fields) => ({ ...w.makeTrack(), ...fields }));
        state.clips = [];
        for (let t = 0; t < state.tracks.length && project.clips; t++) {
          for (let k = 0; k < perTrack; k++) {
            state.clips.push({
              id: `c${t * perTrack + k + 1}`,
              trackId: state.tracks[t]!.id,
              sourceId: `song${(t + k) % songs}.wav`,
              startBeat: k * 40 + (t % 4) * 2,
              offset: (k % 3) * 2,
              length: 16,
              gain: 1,
              ...(k % 2 === 0 ? { fadeIn: 2, fadeOut: 4 } : {}),
              ...(k % 3 === 0
                ? {
                    gainPts: [
                      { r: 0, v: 1 },
                      { r: 8, v: 0.6 },
                      { r: 16, v: 1 },
                    ],
                  }
                : {}),
            });
          }
        }
      });
      w.clearUndo();
    },
    { project, perTrack: CLIPS_PER_TRACK, seconds: SONG_SECONDS },
  );
}

/** The least, median, 95th percentile and greatest of `values`. */
export function spread(values: readonly number[]): { min: number; median: number; p95: number; max: number } {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { min: sorted[0]!, median: at(0.5), p95: at(0.95), max: sorted.at(-1)! };
}
