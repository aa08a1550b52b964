// Stretched copies in the running editor: a song placed at another tempo is stretched on the
// stretch worker, the status line tells while it works, and the copy is exactly the native
// stretcher's result for the same samples.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { expect, test } from './host';
import { floatWavBytes, readFloatWav } from '../../page/src/audio/testing/floatWav';
import type {} from '../../page/src/testHook';

const run = promisify(execFile);
const STRETCH = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'wavelorn-stretch');

/** Three seconds of clicks at 100 BPM over a chord, in stereo. */
function grooveWav(): Uint8Array {
  const sr = 44100;
  const left = new Float32Array(3 * sr);
  const right = new Float32Array(left.length);
  for (let i = 0; i < left.length; i++) {
    const t = i / sr;
    const sinceClick = t % 0.6;
    const click = 0.7 * Math.exp(-sinceClick * 80) * Math.sin(2 * Math.PI * 1500 * sinceClick);
    const chord = 0.15 * (Math.sin(2 * Math.PI * 220 * t) + Math.sin(2 * Math.PI * 277.18 * t));
    left[i] = click + chord;
    right[i] = 0.6 * click + Math.sin(2 * Math.PI * 329.63 * t) * 0.2;
  }
  return floatWavBytes({ sr, channels: [left, right] });
}

test('a song placed at another tempo is stretched on the worker, exactly as the native stretcher does', async ({
  page,
  host,
}) => {
  const workers: string[] = [];
  page.on('worker', (worker) => workers.push(worker.url()));
  await page.goto(host.url);
  await expect(page.locator('#projName')).toHaveText('Untitled');

  const placed = await page.evaluate(async (wavBase64) => {
    const w = globalThis.wavelorn;
    const status = document.getElementById('status')!;
    const seen: string[] = [];
    new MutationObserver(() => seen.push(status.textContent ?? '')).observe(status, {
      childList: true,
      characterData: true,
      subtree: true,
    });
    const bytes = Uint8Array.from(atob(wavBase64), (c) => c.charCodeAt(0));
    const src = w.makeSource(new File([bytes], 'Groove.wav', { lastModified: 1 }), 'Groove.wav');
    const decoded = await w.ensureDecoded(src);
    w.setSourceBpm(src, 100);
    const rate = w.state.bpm / src.bpm!;
    w.edit({ clips: true }, () =>
      w.state.clips.push({
        id: 'c1',
        trackId: 't1',
        sourceId: src.id,
        startBeat: 0,
        offset: 0,
        length: src.duration!,
        gain: 1,
      }),
    );
    // What placing a clip does once clips are placed by the editor's own operation.
    w.requestStretch(src);
    const pendingAtFirst = w.stretchPendingFor(src);
    await w.stretchSettled();
    const copies = [...src.stretches];
    const channels = (audio: typeof decoded) =>
      Array.from({ length: audio.numberOfChannels }, (_, c) => Array.from(audio.getChannelData(c)));
    return {
      bpm: src.bpm,
      rate,
      pendingAtFirst,
      pendingAfter: w.stretchPendingFor(src),
      seen,
      keys: copies.map(([key]) => key),
      starts: copies.map(([, copy]) => copy.start),
      sampleRate: decoded.sampleRate,
      source: channels(decoded),
      copy: copies.length ? channels(copies[0]![1].buffer) : [],
    };
  }, Buffer.from(grooveWav()).toString('base64'));

  expect(placed.bpm).toBe(100);
  expect(placed.keys).toEqual(['1.2000']);
  expect(placed.starts).toEqual([0]);
  expect(placed.pendingAtFirst).toBe(true);
  expect(placed.pendingAfter).toBe(false);
  expect(placed.seen).toContain('Beat-matching "Groove"…');
  expect(placed.seen.at(-1)).toBe('');
  expect(workers.some((url) => url.endsWith('/stretch-worker.js'))).toBe(true);

  // The samples the page stretched, through the native stretcher.
  const dir = await mkdtemp(path.join(tmpdir(), 'wavelorn-stretch-e2e-'));
  try {
    const input = path.join(dir, 'in.wav');
    const output = path.join(dir, 'out.wav');
    const sr = placed.sampleRate;
    await writeFile(input, floatWavBytes({ sr, channels: placed.source.map((c) => Float32Array.from(c)) }));
    await run(STRETCH, [input, String(placed.rate), output]);
    const native = readFloatWav(await readFile(output));
    expect(placed.copy.map((c) => c.length)).toEqual(native.channels.map((c) => c.length));
    placed.copy.forEach((channel, c) => {
      const want = native.channels[c]!;
      let worst = 0;
      for (let i = 0; i < channel.length; i++) worst = Math.max(worst, Math.abs(channel[i]! - want[i]!));
      expect(worst).toBeLessThanOrEqual(1e-5);
    });
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
