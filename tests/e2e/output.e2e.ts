import { expect, test } from './host';
import { loadPageModules } from './pageModules';

type AudioOutputModule = typeof import('../../page/src/audio/output');
declare global {
  var audioOutput: AudioOutputModule;
}

test('the page opens one audio context on first use, running, with a unity output stage', async ({ page, host }) => {
  await page.goto(host.url);
  await loadPageModules(page, 'audioOutput', ['page/src/audio/output']);
  const output = await page.evaluate(async () => {
    const { audio, audioMaster } = globalThis.audioOutput;
    const ctx = audio();
    await ctx.resume();
    return {
      same: audio() === ctx && audioMaster().context === ctx && audioMaster() === audioMaster(),
      state: ctx.state,
      gain: audioMaster().gain.value,
      outputs: audioMaster().numberOfOutputs,
    };
  });
  expect(output).toEqual({ same: true, state: 'running', gain: 1, outputs: 1 });
});
