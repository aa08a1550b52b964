import { expect, test } from './host';

// The page's own entries, loaded inside the page by their served paths.
type DspModule = typeof import('../../page/src/audio/dsp');
const DSP = '/dsp.js';
const WORKER = '/stretch-worker.js';

test.describe('the stretch worker', () => {
  test('stretches transferred channels exactly as the page module does and hands them back', async ({ page, host }) => {
    await page.goto(host.url);
    const result = await page.evaluate(
      async ({ dspUrl, workerUrl }) => {
        const dsp = (await import(dspUrl)) as DspModule;
        const sr = 44100;
        const channels = () => {
          const left = new Float32Array(sr * 2);
          const right = new Float32Array(sr * 2);
          for (let i = 0; i < left.length; i++) {
            left[i] = 0.5 * Math.sin((2 * Math.PI * 220 * i) / sr) + (i % 11025 < 200 ? 0.3 : 0);
            right[i] = 0.4 * Math.sin((2 * Math.PI * 330 * i) / sr);
          }
          return [left, right];
        };
        const expected = dsp.wsolaStretch(channels(), 1.25, sr);
        const worker = new Worker(workerUrl, { type: 'module' });
        const sent = channels();
        // Posted at once: the worker must not miss a job sent while it is still loading.
        const answer = await new Promise<{ job: number; channels: Float32Array[] }>((resolve, reject) => {
          worker.onmessage = (event) => resolve(event.data);
          worker.onerror = (event) => reject(new Error(event.message));
          worker.postMessage(
            { job: 7, channels: sent, rate: 1.25, sampleRate: sr },
            sent.map((c) => c.buffer),
          );
        });
        worker.terminate();
        return {
          job: answer.job,
          sentDetached: sent.every((c) => c.byteLength === 0),
          lengths: answer.channels.map((c) => c.length),
          expectedLengths: expected.map((c) => c.length),
          identical: answer.channels.every((c, k) => c.every((v, i) => v === expected[k]![i])),
        };
      },
      { dspUrl: DSP, workerUrl: WORKER },
    );
    expect(result.job).toBe(7);
    expect(result.sentDetached).toBe(true);
    expect(result.lengths).toEqual([70560, 70560]);
    expect(result.lengths).toEqual(result.expectedLengths);
    expect(result.identical).toBe(true);
  });

  test('loads the page module instead of carrying its own copy, and reports a failed job', async ({ page, host }) => {
    await page.goto(host.url);
    const worker = await page.evaluate(async (url) => (await fetch(url)).text(), WORKER);
    const dsp = await page.evaluate(async (url) => (await fetch(url)).text(), DSP);
    expect(worker).toContain('./dsp.js');
    expect(worker.length).toBeLessThan(dsp.length / 20);

    const failure = await page.evaluate(async (workerUrl) => {
      const w = new Worker(workerUrl, { type: 'module' });
      const message = await new Promise<string>((resolve) => {
        w.onerror = (event) => resolve(event.message);
        w.onmessage = () => resolve('answered');
        w.postMessage({ job: 1, channels: [new Float32Array(3), new Float32Array(2)], rate: 1.5, sampleRate: 44100 });
      });
      w.terminate();
      return message;
    }, WORKER);
    expect(failure).toContain('Channels differ in length: 3 and 2');
  });
});
