// A project laid out in the running editor for the timeline's browser tests and measurements:
// songs synthesised here, decoded by the page, and tracks and clips put in through the editor's
// own edit path (its test hook), so the page draws them exactly as a placed or opened project.
import type { Page } from '@playwright/test';

import { floatWavBytes } from '../../page/src/audio/testing/floatWav';
import type { Clip, Track } from '../../page/src/model/project';
import type {} from '../../page/src/testHook';

export interface Song {
  name: string;
  seconds: number;
  /** The file's own tempo; beat-matched when set. */
  bpm?: number;
  /** Clicks over a chord (the default), a tone rising from silence, or a full-scale square wave. */
  shape?: 'groove' | 'ramp' | 'full';
}

export interface ProjectLayout {
  songs: Song[];
  tracks: Array<Partial<Omit<Track, 'id'>>>;
  /** `track` and `song` index the lists above; the rest are the clip's own fields. */
  clips: Array<Partial<Omit<Clip, 'id' | 'trackId' | 'sourceId'>> & { track: number; song: number }>;
  bpm?: number;
  markers?: Array<{ beat: number; name: string }>;
}

const RATE = 22050;

const SHAPES = {
  groove: (t: number, seconds: number) => {
    const since = t % 0.5;
    const swell = 0.3 + (0.6 * t) / seconds;
    return (
      swell *
      (0.6 * Math.exp(-since * 30) * Math.sin(2 * Math.PI * 900 * since) + 0.2 * Math.sin(2 * Math.PI * 220 * t))
    );
  },
  // 441 Hz: every 1/200 s holds more than two periods, so each peak is the amplitude there.
  ramp: (t: number, seconds: number) => (t / seconds) * Math.sin(2 * Math.PI * 441 * t),
  full: (t: number) => (Math.sin(2 * Math.PI * 441 * t) >= 0 ? 1 : -1),
};

export function songWav(song: Song): string {
  const shape = SHAPES[song.shape ?? 'groove'];
  const left = new Float32Array(Math.round(song.seconds * RATE));
  for (let i = 0; i < left.length; i++) left[i] = shape(i / RATE, song.seconds);
  return Buffer.from(floatWavBytes({ sr: RATE, channels: [left, left] })).toString('base64');
}

/** Lays the project out in the running editor and waits until every song is decoded. */
export async function layOut(page: Page, layout: ProjectLayout): Promise<void> {
  const wavs = layout.songs.map(songWav);
  await page.evaluate(
    async ({ layout, wavs }) => {
      const w = globalThis.wavelorn;
      const sources = await Promise.all(
        layout.songs.map(async (song, i) => {
          const bytes = Uint8Array.from(atob(wavs[i]!), (c) => c.charCodeAt(0));
          const src = w.makeSource(new File([bytes], song.name, { lastModified: 1 }), song.name);
          await w.ensureDecoded(src);
          src.bpm = song.bpm ?? null;
          src.beatmatch = song.bpm !== undefined;
          src.firstBeat = 0;
          return src;
        }),
      );
      w.edit(w.EVERYTHING, () => {
        if (layout.bpm) w.state.bpm = layout.bpm;
        w.state.tracks = layout.tracks.map((fields) => ({ ...w.makeTrack(), ...fields }));
        w.state.clips = layout.clips.map(({ track, song, ...fields }, i) => ({
          id: `c${1000 + i}`,
          trackId: w.state.tracks[track]!.id,
          sourceId: sources[song]!.id,
          startBeat: 0,
          offset: 0,
          length: sources[song]!.duration!,
          gain: 1,
          ...fields,
        }));
        w.state.markers = (layout.markers ?? []).map((m, i) => ({ id: `m${900 + i}`, ...m }));
      });
    },
    { layout, wavs },
  );
}

/** Waits until the timeline painted everything it was asked to. */
export async function painted(page: Page): Promise<void> {
  await page.waitForFunction(() => !globalThis.wavelorn.timeline.view.dirty);
}
