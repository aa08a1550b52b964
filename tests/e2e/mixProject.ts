// Projects for the mixer's browser tests, made in the running editor through its test hook: songs
// of synthesised stereo audio (decoded buffers at 48 kHz, so renders compare sample for sample),
// tracks and clips. The project is set as a loaded project would be, without edits, so that
// nothing asks for stretched copies unless a test does.
import type { Page } from '@playwright/test';

import { defaultFx, type FxSettings } from '../../page/src/model/effects';
import type { Clip, Track } from '../../page/src/model/project';

export const SR = 48000;

export interface SongSpec {
  readonly id: string;
  readonly seconds: number;
  /** The file's tempo; null: not beat-matched. */
  readonly bpm: number | null;
  /** dc: a constant; sine: a tone of `freq`; ramp: `level` × the file's second; click: one sample at `at` s. */
  readonly signal: 'dc' | 'sine' | 'ramp' | 'click';
  readonly level: number;
  readonly freq?: number;
  readonly at?: number;
  /** Finished stretched copies to put on the song: rate key → constant level of the copy. */
  readonly copies?: Readonly<Record<string, number>>;
}

export interface ProjectSpec {
  readonly bpm?: number;
  /** [beat, bpm, ramp] */
  readonly tempos?: ReadonlyArray<readonly [number, number, boolean?]>;
  readonly songs: readonly SongSpec[];
  /** Fields over a default track; ids t1, t2, … */
  readonly tracks: ReadonlyArray<Partial<Track>>;
  /** Fields over a clip of the whole song on track 1 at beat 0; `track` is the 1-based row. */
  readonly clips: ReadonlyArray<Partial<Clip> & { readonly sourceId: string; readonly track?: number }>;
  readonly limiter?: boolean;
  readonly masterVolume?: number;
  readonly stretchMode?: 'pitch' | 'resample';
}

/** A track's effect settings: the defaults with `changes` over them. */
export function fx(changes: Partial<FxSettings> = {}): FxSettings {
  return { ...defaultFx(), ...changes };
}

/** Makes the project in the page; the page must have loaded (`window.wavelorn` set). */
export async function setProject(page: Page, spec: ProjectSpec): Promise<void> {
  await page.evaluate(
    ({ spec, sr, defaultFx }) => {
      const w = globalThis.wavelorn;
      const channel = (song: SongSpec, length: number): Float32Array<ArrayBuffer> => {
        const data = new Float32Array(length);
        for (let i = 0; i < length; i++) {
          const s = i / sr;
          if (song.signal === 'dc') data[i] = song.level;
          else if (song.signal === 'sine') data[i] = song.level * Math.sin(2 * Math.PI * (song.freq ?? 1000) * s);
          else if (song.signal === 'ramp') data[i] = song.level * s;
        }
        if (song.signal === 'click') data[Math.round((song.at ?? 0) * sr)] = song.level;
        return data;
      };
      const stereo = (data: Float32Array<ArrayBuffer>): AudioBuffer => {
        const buffer = new AudioBuffer({ numberOfChannels: 2, length: data.length, sampleRate: sr });
        buffer.copyToChannel(data, 0);
        buffer.copyToChannel(data, 1);
        return buffer;
      };
      for (const song of spec.songs) {
        const src = w.makeSource(new File([], song.id), song.id);
        const length = Math.round(song.seconds * sr);
        src.buffer = stereo(channel(song, length));
        src.duration = song.seconds;
        src.bpm = song.bpm;
        src.firstBeat = 0;
        src.beatmatch = true;
        src.analyzed = true;
        src.stretches.clear();
        for (const [key, level] of Object.entries(song.copies ?? {})) {
          // Long enough for any speed the tests use.
          const copy = new Float32Array(length * 4).fill(level);
          src.stretches.set(key, { buffer: stereo(copy), start: 0 });
        }
      }
      const { state, editor } = w;
      state.bpm = spec.bpm ?? 120;
      state.tempos = (spec.tempos ?? []).map(([beat, bpm, ramp], i) => ({ id: `tm${i}`, beat, bpm, ramp: !!ramp }));
      state.tracks = spec.tracks.map((fields, i) => ({
        id: `t${i + 1}`,
        name: `Track ${i + 1}`,
        color: '#4fb3ff',
        volume: 1,
        pan: 0,
        mute: false,
        solo: false,
        fx: defaultFx,
        ...fields,
      }));
      state.clips = spec.clips.map(({ track, ...fields }, i) => ({
        id: `c${i + 1}`,
        trackId: `t${track ?? 1}`,
        startBeat: 0,
        offset: 0,
        length: spec.songs.find((s) => s.id === fields.sourceId)!.seconds,
        gain: 1,
        ...fields,
      }));
      state.master = { volume: spec.masterVolume ?? 1, limiter: spec.limiter ?? false };
      editor.stretchMode = spec.stretchMode ?? 'pitch';
    },
    { spec, sr: SR, defaultFx: fx() },
  );
}

/** The offline render of beats a … b, both channels as plain arrays. */
export async function render(page: Page, a: number, b: number): Promise<{ left: number[]; right: number[] }> {
  return page.evaluate(
    async ({ a, b, sr }) => {
      const buffer = await globalThis.wavelorn.playback.renderMix(sr, a, b);
      return { left: Array.from(buffer.getChannelData(0)), right: Array.from(buffer.getChannelData(1)) };
    },
    { a, b, sr: SR },
  );
}

/** The largest absolute sample of `data` over frames from … to. */
export function peak(data: readonly number[], from = 0, to = data.length): number {
  let p = 0;
  for (let i = from; i < to; i++) p = Math.max(p, Math.abs(data[i]!));
  return p;
}

/** The frame of second `s`. */
export const at = (s: number): number => Math.round(s * SR);
