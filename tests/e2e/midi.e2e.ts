// A MIDI controller in the running editor, through a Web MIDI access made here (the page's
// `navigator.requestMIDIAccess` replaced before it loads): the dialog learns controls, the
// controls drive the mix and the transport, and the state is read through the page's test hook.
import type { Page } from '@playwright/test';

import { header, openEditor } from './editorPage';
import { chooseFromMenubar } from './menuPage';
import { expect, test } from './host';
import { withFakeMidi } from './fakeMidi';
import { setProject } from './mixProject';
import type {} from '../../page/src/testHook';

const cc = (controller: number, value: number): number[] => [0xb0, controller, value];

async function openMidiDialog(page: Page): Promise<void> {
  await page.locator('#btnMidi').click();
  await expect(page.locator('#midiDlg')).toBeVisible();
}

function row(page: Page, action: string) {
  return page.locator(`#midiDlg .midi-row[data-action="${action}"]`);
}

async function learn(page: Page, action: string, ...message: number[][]): Promise<void> {
  await row(page, action).getByRole('button', { name: 'Learn' }).click();
  await expect(row(page, action).getByRole('button', { name: 'Waiting…' })).toBeVisible();
  await page.evaluate((message) => globalThis.fakeMidi.send('a', ...message), message);
}

test.describe('with a controller granted', () => {
  test.beforeEach(async ({ page, host }) => {
    await withFakeMidi(page, 'grant');
    await openEditor(page, host.url);
  });

  test('the dialog names the controllers as text and follows them being unplugged', async ({ page }) => {
    await page.evaluate(() => {
      globalThis.fakeMidi.plug('a', 'Knobs <b>A</b>');
      globalThis.fakeMidi.plug('b', 'B');
    });
    await chooseFromMenubar(page, 'Edit', 'MIDI controller…');
    const status = page.locator('#midiStatus');
    await expect(status).toHaveText('Connected: Knobs <b>A</b>, B');
    await expect(status.locator('b')).toHaveCount(0);
    await page.evaluate(() => globalThis.fakeMidi.unplug('a'));
    await expect(status).toHaveText('Connected: B');
    await page.evaluate(() => globalThis.fakeMidi.unplug('b'));
    await expect(status).toHaveText('No MIDI controller found — plug one in (it appears here straight away).');
    await page.keyboard.press('Escape');
    await expect(page.locator('#midiDlg')).toHaveCount(0);
  });

  test('learned controls reach the master gain and a track filter while playing, without undo steps', async ({
    page,
  }) => {
    await setProject(page, {
      songs: [{ id: 'tone.wav', seconds: 60, bpm: null, signal: 'sine', level: 0.3 }],
      tracks: [{}],
      clips: [{ sourceId: 'tone.wav' }],
    });
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.afterEdit(w.EVERYTHING);
      w.clearUndo();
      w.session.unsaved = false;
      globalThis.fakeMidi.plug('a', 'Knobs');
    });
    await openMidiDialog(page);
    await learn(page, 'master', cc(7, 10));
    await expect(row(page, 'master').locator('.midi-key')).toHaveText('CC 7 · ch 1');
    // The same control learned for track 1's volume leaves the master with a dash.
    await learn(page, 'vol1', cc(7, 10));
    await expect(row(page, 'master').locator('.midi-key')).toHaveText('—');
    await learn(page, 'master', cc(9, 10));
    await learn(page, 'filter1', cc(8, 10));
    await expect(row(page, 'filter1').locator('.midi-key')).toHaveText('CC 8 · ch 1');
    await page.getByRole('button', { name: 'Done' }).click();
    expect(await page.evaluate(() => localStorage.getItem('kalvoren:midi'))).toBe(
      '{"master":"cc:0:9","vol1":"cc:0:7","filter1":"cc:0:8"}',
    );

    await page.keyboard.press('Space');
    await expect.poll(() => page.evaluate(() => globalThis.wavelorn.playback.liveNodes() !== null)).toBe(true);
    await page.evaluate(() => globalThis.fakeMidi.send('a', [0xb0, 9, 127], [0xb0, 8, 0]));
    const nodes = () =>
      page.evaluate(() => {
        const live = globalThis.wavelorn.playback.liveNodes()!;
        const track = live.tracks.get(globalThis.wavelorn.state.tracks[0]!.id)!;
        return { master: live.master.gain.value, lowPass: track.lp.frequency.value };
      });
    // +6 dB on the master; the filter fully low-pass: 2^-10 of the Nyquist frequency.
    await expect.poll(async () => (await nodes()).master).toBeCloseTo(10 ** (6 / 20), 2);
    await expect.poll(async () => (await nodes()).lowPass).toBeLessThan(30);
    expect(
      await page.evaluate(() => {
        const w = globalThis.wavelorn;
        return { filter: w.state.tracks[0]!.fx.filter, steps: w.undoDepth(), unsaved: w.session.unsaved };
      }),
    ).toEqual({ filter: -1, steps: 0, unsaved: true });
    await expect(page.locator('#masterVal')).toHaveText('+6.0 dB');
    await page.keyboard.press('Space');
  });

  test('a button pressed once is one press however often the ports changed', async ({ page }) => {
    await page.evaluate(() => localStorage.setItem('kalvoren:midi', '{"mute1":"cc:0:20","marker":"note:9:36"}'));
    await page.reload();
    await expect(page.locator('#projName')).toHaveText('Untitled');
    // The mapping was stored: the editor connected at start, without the dialog.
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.addTrack('One');
      w.afterEdit(w.EVERYTHING);
      globalThis.fakeMidi.plug('a', 'Pads');
      globalThis.fakeMidi.change();
      globalThis.fakeMidi.change();
      globalThis.fakeMidi.send('a', [0xb0, 20, 127], [0xb0, 20, 0], [0x99, 36, 100]);
    });
    expect(
      await page.evaluate(() => ({
        mute: globalThis.wavelorn.state.tracks[0]!.mute,
        markers: globalThis.wavelorn.state.markers.length,
      })),
    ).toEqual({ mute: true, markers: 1 });
    await expect(header(page, 1).locator('.th-mute')).toHaveClass(/\bon\b/);
  });

  test('a hundred fader moves show in the header once, in place', async ({ page }) => {
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.addTrack('One');
      w.afterEdit(w.EVERYTHING);
      globalThis.fakeMidi.plug('a', 'Faders');
    });
    await openMidiDialog(page);
    await learn(page, 'vol1', cc(7, 105));
    await page.getByRole('button', { name: 'Done' }).click();
    const value = header(page, 1).locator('.th-vol .th-value');
    await expect(value).toHaveText('0.0 dB'); // learning moved nothing
    const shown = await page.evaluate(async () => {
      const column = document.getElementById('headers')!;
      const before = column.querySelector('.track-header');
      let changes = 0;
      const watch = new MutationObserver((records) => (changes += records.length));
      watch.observe(column, { subtree: true, childList: true, characterData: true });
      for (let i = 0; i <= 100; ++i) globalThis.fakeMidi.send('a', [0xb0, 7, 27 + i]);
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
      watch.disconnect();
      return { changes, same: column.querySelector('.track-header') === before };
    });
    expect(shown).toEqual({ changes: 1, same: true });
    await expect(value).toHaveText('+6.0 dB');
  });
});

test('a refused access shows its message and nothing can be learned', async ({ page, host }) => {
  await withFakeMidi(page, 'refuse');
  await openEditor(page, host.url);
  await openMidiDialog(page);
  await expect(page.locator('#midiStatus')).toHaveText('MIDI access was refused');
  await expect(row(page, 'play').getByRole('button', { name: 'Learn' })).toBeDisabled();
});

test('an access never answered leaves the editor working', async ({ page, host }) => {
  await withFakeMidi(page, 'never');
  await page.addInitScript(() => localStorage.setItem('kalvoren:midi', '{"play":"cc:0:20"}'));
  await openEditor(page, host.url);
  await openMidiDialog(page);
  await expect(page.locator('#midiStatus')).toHaveText('');
  await page.keyboard.press('Escape');
  await page.locator('#btnAddTrack').click();
  await expect(page.locator('#headers .track-header')).toHaveCount(1);
});
