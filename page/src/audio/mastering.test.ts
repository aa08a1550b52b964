// Mastering as the export runs it. Node has no workers, so these run on this thread, as the page
// does when its worker fails (the last test fails one on purpose).
import { afterEach, describe, expect, it, vi } from 'vitest';

import { measureLufs, truePeak } from './dsp';
import { masterBuffer, measureMix } from './mastering';
import { song } from './testing/songs';

function copy(channels: readonly Float32Array[]): Float32Array[] {
  return channels.map((c) => c.slice());
}

function sine(hz: number, peak: number, seconds: number, sr: number): Float32Array {
  return Float32Array.from({ length: seconds * sr }, (_, i) => peak * Math.sin((2 * Math.PI * hz * i) / sr));
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('masterBuffer', () => {
  it('masters in place to the target, saying each step', async () => {
    const { channels, sr } = song(120, 9, 6, 44100);
    const progress: string[] = [];
    const result = await masterBuffer(channels, sr, 'stream', 'warm', (text) => progress.push(text));
    expect(result).toMatchObject({ style: 'warm' });
    if (!result || result.silent) throw new Error('not mastered');
    expect(Math.abs(result.after + 14)).toBeLessThan(0.1);
    expect(result.tp).toBeLessThanOrEqual(-0.95);
    // The result describes the channels as they are now.
    expect(measureLufs(channels, sr)).toBe(result.after);
    expect(20 * Math.log10(truePeak(channels) + 1e-12)).toBe(result.tp);
    const passes = progress.length - 2;
    expect(passes).toBeGreaterThanOrEqual(1);
    expect(progress).toEqual([
      'Mastering: measuring loudness…',
      'Mastering: tone and glue…',
      ...Array.from({ length: passes }, (_, n) => `Mastering: loudness pass ${n + 1}…`),
    ]);
  });

  it('masters an unknown style as clean, without a tone step', async () => {
    const { channels, sr } = song(120, 9, 6, 44100);
    const progress: string[] = [];
    const result = await masterBuffer(channels, sr, 'club', 'vintage', (text) => progress.push(text));
    expect(result).toMatchObject({ style: 'clean', compGr: 0 });
    expect(progress).not.toContain('Mastering: tone and glue…');
  });

  it.each(['off', 'louder'])('leaves the mix alone for the target %s', async (target) => {
    const { channels, sr } = song(120, 9, 2, 44100);
    const before = copy(channels);
    const progress = vi.fn();
    expect(await masterBuffer(channels, sr, target, 'warm', progress)).toBeNull();
    expect(channels).toEqual(before);
    expect(progress).not.toHaveBeenCalled();
  });

  it.each([
    ['shorter than 400 ms', () => [sine(1000, 0.9, 0.3, 44100), sine(1000, 0.9, 0.3, 44100)]],
    ['below -70 LUFS', () => [sine(1000, 10 ** (-75 / 20), 2, 44100), new Float32Array(88200)]],
  ])('reports a mix %s as silent and leaves it as it is', async (_, make) => {
    const channels = make();
    const before = copy(channels);
    const progress: string[] = [];
    expect(await masterBuffer(channels, 44100, 'loud', 'punchy', (text) => progress.push(text))).toEqual({
      before: -Infinity,
      after: -Infinity,
      silent: true,
    });
    expect(channels).toEqual(before);
    expect(progress).toEqual(['Mastering: measuring loudness…']);
  });

  it('masters on this thread the same when the worker fails', async () => {
    const { channels, sr } = song(120, 9, 4, 44100);
    const expected = copy(channels);
    const wanted = await masterBuffer(expected, sr, 'apple', 'bright');

    class FailingWorker {
      onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
      onmessage = null;
      postMessage() {
        queueMicrotask(() => this.onerror?.({ message: 'no module', preventDefault() {} }));
      }
      terminate() {}
    }
    vi.stubGlobal('Worker', FailingWorker);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.resetModules();
    const fresh = await import('./mastering');
    expect(await fresh.masterBuffer(channels, sr, 'apple', 'bright')).toEqual(wanted);
    expect(channels).toEqual(expected);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('The mastering worker failed (no module)'));
  });
});

describe('measureMix', () => {
  it('measures a 1 kHz sine peaking at -20 dBFS in both channels as -20 LUFS and -20 dBTP', async () => {
    const tone = sine(1000, 0.1, 3, 48000);
    const { lufs, tp } = await measureMix([tone, tone], 48000);
    expect(lufs).toBeCloseTo(-20, 1);
    expect(tp).toBeCloseTo(-20, 1);
  });

  it('measures silence as -Infinity', async () => {
    expect(await measureMix([new Float32Array(44100), new Float32Array(44100)], 44100)).toEqual({
      lufs: -Infinity,
      tp: -Infinity,
    });
  });
});
