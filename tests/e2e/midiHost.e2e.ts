// The host's MIDI input as the page asks for it (`midi_next`), fed from a script of ports and
// messages (--test-midi) since this machine has no controller; the editor using it where the
// browser has no Web MIDI; and the system's input failing cleanly where there is no sequencer.
import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openEditor } from './editorPage';
import { expect as expectPage, startHost, stopHost, type ServedHost } from './host';
import type {} from '../../page/src/testHook';

type Entry = { ports: Array<{ id: string; name: string }> } | { port: string; data: number[] };

async function midiNext(host: ServedHost): Promise<{ status: number; entries?: Entry[]; text?: string }> {
  const response = await fetch(`${host.origin}/cmd/midi_next`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Wavelorn-Key': host.key },
    body: '{}',
  });
  if (response.status !== 200) return { status: response.status, text: await response.text() };
  return { status: 200, entries: (await response.json()) as Entry[] };
}

test('scripted ports and messages reach the page whole, in order, and as they are plugged and unplugged', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-midi-'));
  const fifo = path.join(dir, 'midi');
  execFileSync('mkfifo', [fifo]);
  const host = await startHost(['--test-midi', fifo]);
  try {
    // The input opens on the first ask: no ports yet. The script can be written once it is open.
    expect(await midiNext(host)).toEqual({ status: 200, entries: [{ ports: [] }] });
    const script = fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK);
    const send = (...steps: object[]): void => {
      fs.writeSync(script, steps.map((step) => JSON.stringify(step) + '\n').join(''));
    };

    send({ plug: '20:0', name: 'Knobs <b>A</b>' }, { plug: '24:0', name: 'Pads' });
    const sent: number[][] = [];
    const messages: object[] = [];
    for (let i = 0; i < 1000; ++i) {
      const data = [0xb0 | (i % 16), i % 128, Math.floor(i / 128)];
      sent.push(data);
      messages.push({ port: i % 2 ? '24:0' : '20:0', data });
      // Left out as the sequencer leaves them out: SysEx, a running status, an unknown port.
      if (i === 500) messages.push({ port: '20:0', data: [0xf0, 1, 2, 0xf7] }, { port: '20:0', data: [7, 1] });
      if (i === 600) messages.push({ port: '99:0', data: [0x90, 60, 1] });
    }
    send(...messages);
    send({ unplug: '20:0' });

    const entries: Entry[] = [];
    // Until the unplugging has come: only Pads left (the first plugging also lists one port).
    while (!entries.some((entry) => 'ports' in entry && entry.ports.length === 1 && entry.ports[0]!.id === '24:0')) {
      const next = await midiNext(host);
      expect(next.status).toBe(200);
      entries.push(...next.entries!);
    }
    const ports = entries.filter((entry) => 'ports' in entry);
    expect(ports).toEqual([
      { ports: [{ id: '20:0', name: 'Knobs <b>A</b>' }] },
      {
        ports: [
          { id: '20:0', name: 'Knobs <b>A</b>' },
          { id: '24:0', name: 'Pads' },
        ],
      },
      { ports: [{ id: '24:0', name: 'Pads' }] },
    ]);
    const received = entries.filter((entry): entry is { port: string; data: number[] } => 'data' in entry);
    expect(received.map((entry) => entry.data)).toEqual(sent);
    expect(received.map((entry) => entry.port)).toEqual(sent.map((_, i) => (i % 2 ? '24:0' : '20:0')));
    fs.closeSync(script);
  } finally {
    await stopHost(host);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the system input fails with its reason where there is no sequencer', async () => {
  test.skip(fs.existsSync('/dev/snd/seq'), 'this machine has an ALSA sequencer: the system input opens here');
  const host = await startHost();
  try {
    const first = await midiNext(host);
    expect(first.status).toBe(500);
    expect(first.text).toMatch(/^MIDI input is not available: cannot open the ALSA sequencer \(.+\)$/);
    // Asking again tries again, and fails the same way rather than hanging.
    expect((await midiNext(host)).status).toBe(500);
  } finally {
    await stopHost(host);
  }
});

test('the editor learns and acts on the ports of the host where the browser has no Web MIDI', async ({ page }) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-midi-'));
  const fifo = path.join(dir, 'midi');
  execFileSync('mkfifo', [fifo]);
  const host = await startHost(['--test-midi', fifo]);
  try {
    await page.addInitScript(() => {
      delete (Navigator.prototype as { requestMIDIAccess?: unknown }).requestMIDIAccess;
    });
    await openEditor(page, host.url);
    await page.evaluate(() => {
      const w = globalThis.wavelorn;
      w.addTrack('One');
      w.afterEdit(w.EVERYTHING);
    });
    await page.locator('#btnMidi').click();
    const status = page.locator('#midiStatus');
    await expectPage(status).toHaveText('No MIDI controller found — plug one in (it appears here straight away).');
    // The host opened the script when the page first asked.
    const script = fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK);
    const send = (...steps: object[]): void => {
      fs.writeSync(script, steps.map((step) => JSON.stringify(step) + '\n').join(''));
    };
    send({ plug: '20:0', name: 'Knobs' });
    await expectPage(status).toHaveText('Connected: Knobs');

    const master = page.locator('#midiDlg .midi-row[data-action="master"]');
    await master.getByRole('button', { name: 'Learn' }).click();
    send({ port: '20:0', data: [0xb2, 7, 1] });
    await expectPage(master.locator('.midi-key')).toHaveText('CC 7 · ch 3');
    await page.keyboard.press('Escape');

    // Every message reaches the port's listeners in order; the last value is the master's.
    await page.evaluate(() => {
      const input = [...globalThis.wavelorn.midi.access!.inputs.values()][0] as unknown as EventTarget;
      const seen: number[][] = [];
      Object.assign(globalThis, { seen });
      input.addEventListener('midimessage', (event) => seen.push([...(event as unknown as { data: Uint8Array }).data]));
    });
    const sent = Array.from({ length: 1000 }, (_, i) => [0xb2, 7, (i * 37) % 128]);
    send(...sent.map((data) => ({ port: '20:0', data })));
    await expectPage
      .poll(() => page.evaluate(() => (globalThis as unknown as { seen: number[][] }).seen.length))
      .toBe(1000);
    expect(await page.evaluate(() => (globalThis as unknown as { seen: number[][] }).seen)).toEqual(sent);
    const last = sent.at(-1)![2]!;
    expect(await page.evaluate(() => globalThis.wavelorn.state.master.volume)).toBeCloseTo(
      10 ** ((-60 + Math.sqrt(last / 127) * 66) / 20),
      9,
    );

    await page.locator('#btnMidi').click();
    send({ unplug: '20:0' });
    await expectPage(status).toHaveText('No MIDI controller found — plug one in (it appears here straight away).');
    fs.closeSync(script);
  } finally {
    await stopHost(host);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
