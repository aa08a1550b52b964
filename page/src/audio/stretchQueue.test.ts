import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { PlanarAudio, channelsOf } from './decodedAudio';
import { wsolaStretch } from './dsp';
import { newSourceRecord } from './sourceRecord';
import {
  requestAllStretches,
  requestStretch,
  reversedBuffer,
  runStretch,
  sliceChannels,
  stretchBusy,
  stretchNews,
  stretchPendingFor,
  stretchSettled,
  type StretchNews,
} from './stretchQueue';
import { clickTrack, memoryFile } from './testing/audioBytes';
import { editor, resetEditor } from '../model/editor';
import { showMessagesOn } from '../model/messages';
import { makeTempoMarker, newProjectState, replaceState, state, type Clip } from '../model/project';
import type { Source } from '../model/source';
import { neededJobs } from '../model/stretchPlan';

const SR = 8000;

/** A decoded stereo song of clicks at 100 BPM. */
function song(name = 'Song.wav', seconds = 6): Source {
  const src = newSourceRecord(name, memoryFile(new ArrayBuffer(0), name), name, null);
  const left = clickTrack(100, seconds, SR);
  const right = left.map((v, i) => v * 0.5 + 0.1 * Math.sin(i / 7));
  Object.assign(src, { bpm: 100, duration: seconds, buffer: new PlanarAudio([left, right], SR) });
  editor.sources.set(src.id, src);
  return src;
}

function place(src: Source, startBeat: number, fields: Partial<Clip> = {}): Clip {
  const clip: Clip = {
    id: `c${state.clips.length + 1}`,
    trackId: 't1',
    sourceId: src.id,
    startBeat,
    offset: 0,
    length: src.duration!,
    gain: 1,
    ...fields,
  };
  state.clips.push(clip);
  return clip;
}

let statuses: string[];
let news: StretchNews[];
const stops: Array<() => void> = [];

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  statuses = [];
  news = [];
  stops.push(
    showMessagesOn({ toast: () => {}, status: (key, text) => key === 'stretch' && statuses.push(text) }),
    stretchNews.listen((heard) => news.push(heard)),
  );
});

afterEach(async () => {
  await stretchSettled();
  for (const stop of stops.splice(0)) stop();
});

describe('the stretch queue', () => {
  it('makes the whole-file copy the song needs, says so while it works, and tells when it stored it', async () => {
    const src = song();
    place(src, 0);
    requestStretch(src);
    expect(stretchPendingFor(src)).toBe(true);
    expect(stretchBusy()).toBe(true);
    await stretchSettled();

    expect([...src.stretches.keys()]).toEqual(['1.2000']);
    const copy = src.stretches.get('1.2000')!;
    expect(copy.start).toBe(0);
    const expected = wsolaStretch(channelsOf(src.buffer!), 1.2, SR);
    expect(channelsOf(copy.buffer)).toEqual(expected);
    expect(copy.buffer.sampleRate).toBe(SR);
    expect(statuses).toEqual(['Beat-matching "Song"…', '']);
    expect(news).toEqual([
      { kind: 'whole', src },
      { kind: 'emptied', pieces: 0 },
    ]);
    expect(stretchPendingFor(src) || stretchBusy()).toBe(false);

    // Nothing new is needed: nothing runs again.
    requestStretch(src);
    expect(stretchBusy()).toBe(false);
  });

  it('makes the whole-file copies first, counts the pieces left, and tells how many pieces it stored', async () => {
    state.tempos = [makeTempoMarker(4, 140, true)];
    const src = song();
    place(src, 0);
    requestStretch(src);
    await stretchSettled();

    // A half beat, three whole beats and a half beat through the change, then one steady speed.
    expect(src.stretches.size).toBe(6);
    expect(statuses[0]).toBe('Beat-matching "Song"… (5 pieces left)');
    expect(statuses.slice(1, 3)).toEqual(['Beat-matching "Song"… (4 pieces left)', 'Beat-matching "Song"…']);
    expect(statuses.at(-1)).toBe('');
    expect(news).toEqual([
      { kind: 'whole', src },
      { kind: 'emptied', pieces: 5 },
    ]);
    // A piece copy holds its padded slice of the file, stretched, and where that slice begins.
    for (const [key, job] of neededJobs(src)) {
      const copy = src.stretches.get(key)!;
      expect(copy.start).toBe(job.start);
      expect(channelsOf(copy.buffer)).toEqual(
        wsolaStretch(sliceChannels(src.buffer!, job.start, job.end), job.rate, SR),
      );
    }
  });

  it('drops a copy finished after the tempo changed, and makes the one for the new tempo', async () => {
    const src = song();
    place(src, 0);
    requestStretch(src);
    state.bpm = 80;
    requestStretch(src);
    await stretchSettled();
    expect([...src.stretches.keys()]).toEqual(['0.8000']);
    expect(news.filter((heard) => heard.kind === 'whole')).toHaveLength(1);
  });

  it('gives copies back once no clip needs them, and keeps those of pitched clips in vinyl mode', async () => {
    const src = song();
    place(src, 0);
    place(src, 32, { pitch: 2 });
    requestStretch(src);
    await stretchSettled();
    expect(src.stretches.size).toBe(2);

    editor.stretchMode = 'resample';
    requestAllStretches();
    expect([...src.stretches.keys()]).toEqual([(1.2 / 2 ** (2 / 12)).toFixed(4)]);

    state.clips = [];
    requestAllStretches();
    expect(src.stretches.size).toBe(0);
  });

  it('never queues a job for a reversed clip, whose audio is the song backwards, made once', async () => {
    const src = song();
    place(src, 0, { reverse: true });
    requestStretch(src);
    expect(stretchBusy()).toBe(false);

    const reversed = reversedBuffer(src)!;
    const left = src.buffer!.getChannelData(0);
    expect(reversed.length).toBe(left.length);
    expect(reversed.getChannelData(0)).toEqual(left.slice().reverse());
    expect(reversed.getChannelData(1)[0]).toBe(src.buffer!.getChannelData(1).at(-1));
    expect(reversedBuffer(src)).toBe(reversed);
  });

  it('skips a job whose song left the timeline before its turn', async () => {
    const first = song('First.wav');
    const second = song('Second.wav');
    place(first, 0);
    place(second, 16);
    requestAllStretches();
    state.clips = state.clips.filter((clip) => clip.sourceId === first.id);
    await stretchSettled();
    expect(first.stretches.size).toBe(1);
    expect(second.stretches.size + second.stretchPending.size).toBe(0);
  });
});

describe('a stretch', () => {
  it('slices the frames from floor(start) up to ceil(end), within the file', () => {
    const buffer = new PlanarAudio([Float32Array.from({ length: 10 }, (_, i) => i)], 4);
    expect(sliceChannels(buffer, 0.3, 1.1)).toEqual([Float32Array.of(1, 2, 3, 4)]);
    expect(sliceChannels(buffer, 2, Infinity)).toEqual([Float32Array.of(8, 9)]);
    expect(sliceChannels(buffer, 3, Infinity)).toEqual([new Float32Array(0)]);
  });

  it('runs here when the worker fails, with the same result, and never uses that worker again', async () => {
    const posted: unknown[] = [];
    class FailingWorker {
      onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
      onmessage: unknown = null;
      postMessage(message: unknown) {
        posted.push(message);
        setTimeout(() => this.onerror?.({ message: 'it could not load', preventDefault() {} }), 0);
      }
      terminate() {}
    }
    vi.stubGlobal('Worker', FailingWorker);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.resetModules();
    try {
      const fresh = await import('./stretchQueue');
      const buffer = song().buffer!;
      const job = { key: '1.2500@0.500', rate: 1.25, start: 0.5, end: 3 };
      const expected = wsolaStretch(sliceChannels(buffer, 0.5, 3), 1.25, SR);
      expect(channelsOf(await fresh.runStretch(job, buffer))).toEqual(expected);
      expect(channelsOf(await fresh.runStretch(job, buffer))).toEqual(expected);
      expect(posted).toHaveLength(1);
    } finally {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
    }
  });

  it('of a slice of no frames is empty', async () => {
    const buffer = song().buffer!;
    const copy = await runStretch({ key: '1.5000@9.000', rate: 1.5, start: 9, end: 10 }, buffer);
    expect(copy.length).toBe(0);
  });
});
