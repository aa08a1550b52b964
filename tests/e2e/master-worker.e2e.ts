import { expect, test } from './host';

// The page's own entries, loaded inside the page by their served paths.
type DspModule = typeof import('../../page/src/audio/dsp');
const DSP = '/dsp.js';
const WORKER = '/master-worker.js';

test.describe('the mastering worker', () => {
  test('masters a copy of the channels as the page module does, saying each step, and measures', async ({
    page,
    host,
  }) => {
    await page.goto(host.url);
    const result = await page.evaluate(
      async ({ dspUrl, workerUrl }) => {
        const dsp = (await import(dspUrl)) as DspModule;
        const sr = 44100;
        // Four seconds of a chord with a loud hit every half second.
        const mix = () =>
          [0, 1].map((c) =>
            Float32Array.from({ length: 4 * sr }, (_, i) => {
              const t = i / sr;
              const hit = Math.exp(-(t % 0.5) / 0.03) * Math.sin(2 * Math.PI * 60 * t);
              return (
                0.1 * Math.sin(2 * Math.PI * (220 + 110 * c) * t) + 0.05 * Math.sin(2 * Math.PI * 3300 * t) + 0.4 * hit
              );
            }),
          );
        const target = { lufs: -14, tp: -1 };
        const warm = {
          eq: [
            ['hp', 25],
            ['lowshelf', 120, 1.5],
            ['peak', 3000, -0.8, 0.8],
            ['highshelf', 9000, -1],
          ] as const,
          comp: [-3, 2, 0.03, 0.25] as const,
        };
        const expected = mix();
        const job = new dsp.MasterJob(expected, sr, target, warm);
        let passes = 0;
        while (job.next !== 'done') {
          if (job.next === 'pass') passes++;
          job.step();
        }
        const wanted = job.result();
        job.finish(expected);
        job.dispose();

        const worker = new Worker(workerUrl, { type: 'module' });
        const sent = mix();
        const heard: unknown[] = [];
        const ask = (request: object) =>
          new Promise<Record<string, unknown>>((resolve, reject) => {
            worker.onmessage = (event) => {
              heard.push(event.data);
              if (!('progress' in event.data)) resolve(event.data);
            };
            worker.onerror = (event) => reject(new Error(event.message));
            worker.postMessage(request);
          });
        // Posted at once: the worker must not miss a job sent while it is still loading.
        const answer = await ask({ job: 3, channels: sent, sampleRate: sr, master: { target, style: 'warm' } });
        const measured = await ask({ job: 4, channels: expected, sampleRate: sr });
        worker.terminate();
        const channels = answer.channels as Float32Array[];
        return {
          passes,
          progress: heard.flatMap((m) => ('progress' in (m as object) ? [m] : [])),
          job: answer.job,
          mastered: answer.mastered,
          wanted,
          identical: channels.every((c, k) => c.length === 4 * sr && c.every((v, i) => v === expected[k]![i])),
          sentKept: sent.every((c) => c.length === 4 * sr),
          measured: measured.measured,
          measuredHere: { lufs: dsp.measureLufs(expected, sr), tp: 20 * Math.log10(dsp.truePeak(expected)) },
        };
      },
      { dspUrl: DSP, workerUrl: WORKER },
    );
    expect(result.job).toBe(3);
    expect(result.passes).toBeGreaterThanOrEqual(1);
    expect(result.progress).toEqual([
      { job: 3, progress: 'Mastering: measuring loudness…' },
      { job: 3, progress: 'Mastering: tone and glue…' },
      ...Array.from({ length: result.passes }, (_, n) => ({ job: 3, progress: `Mastering: loudness pass ${n + 1}…` })),
    ]);
    const { silent: _, ...numbers } = result.wanted;
    expect(result.mastered).toEqual({ ...numbers, style: 'warm' });
    expect(Math.abs(result.wanted.after + 14)).toBeLessThan(0.1);
    expect(result.identical).toBe(true);
    // The worker was sent a copy; the page's channels stay its own.
    expect(result.sentKept).toBe(true);
    expect(result.measured).toEqual(result.measuredHere);
  });
});
