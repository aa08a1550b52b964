import { openEditor } from './editorPage';
import { expect, test } from './host';
import type {} from '../../page/src/testHook';

test('the page opens one audio context on first use, running, with a unity output stage', async ({ page, host }) => {
  await openEditor(page, host.url);
  const output = await page.evaluate(async () => {
    const { audio, audioMaster } = globalThis.wavelorn.output;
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
