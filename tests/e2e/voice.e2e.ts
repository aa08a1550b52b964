// The voice functions through the real host in browser mode, with the fake voice tools installed
// the way the add-on is: an interpreter in the add-on folder and the scripts beside the program.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, test, type ServedHost } from './host';
import { copyProgram } from './programCopy';
import { homeEnv } from './testHome';

type DesktopModule = typeof import('../../page/desktop');
const DESKTOP = '/desktop.js';

const fixtures = path.resolve('tests/fixtures/python_tools');
const SCRIPTS = ['voice.py', 'autotune.py', 'harmony.py', 'notes.py', 'vocalfix.py', 'fake_tool.py'];

test.describe('voice tools in browser mode', () => {
  let root: string;
  let host: ServedHost;

  test.beforeAll(async () => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-voice-e2e-'));
    const programFolder = path.join(root, 'program');
    const venvBin = path.join(root, '.local/share/Kalvoren/voice-venv/bin');
    for (const folder of [venvBin, path.join(root, 'Downloads')]) {
      fs.mkdirSync(folder, { recursive: true });
    }
    const program = copyProgram(programFolder);
    // The fixtures are links to one fake; the copies are the fake under each tool's name, and
    // the helpers it imports.
    for (const script of SCRIPTS) fs.copyFileSync(path.join(fixtures, script), path.join(programFolder, script));
    fs.symlinkSync('/usr/bin/python3', path.join(venvBin, 'python'));
    fs.writeFileSync(path.join(root, 'Downloads/anna.pth'), 'weights');
    fs.writeFileSync(path.join(root, 'Downloads/anna.index'), 'index');
    host = await startHost([], homeEnv(root), program);
  });

  test.afterAll(() => {
    host.process.kill('SIGTERM');
    fs.rmSync(root, { recursive: true, force: true });
  });

  test('adds a voice model, changes a voice with it, makes harmonies and a note report', async ({ page }) => {
    await page.goto(host.url);
    const downloads = path.join(root, 'Downloads');
    const result = await page.evaluate(
      async ({ url, downloads }) => {
        const voice = ((await import(url)) as DesktopModule).desktop!.voice;
        const vocal = new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4]);
        const failure = (promise: Promise<unknown>) =>
          promise.then(
            () => 'answered',
            (error: Error) => error.message,
          );
        return {
          status: await voice.status(),
          added: await voice.addModel(`${downloads}/anna.pth`, `${downloads}/anna.index`, 'Anna: live'),
          again: await voice.addModel(`${downloads}/anna.pth`, null, 'Other'),
          models: await voice.models(),
          converted: await voice.convert(vocal, { model: 'Anna_ live', pitch: 30, name: 'Lead vocal' }),
          outside: await failure(voice.convert(vocal, { model: '../Kalvoren Voices/Anna_ live' })),
          progress: await voice.progress(),
          harmony: await voice.harmony(vocal, { key: 14, voices: ['3up', '5down!'] }),
          report: await voice.tool(vocal, { tool: 'notes', args: ['--analyze'], mode: 'json' }),
        };
      },
      { url: DESKTOP, downloads },
    );

    const stems = path.join(root, 'Music/Kalvoren Stems');
    expect(result.status).toMatchObject({ available: true, ok: true, device: 'cpu' });
    expect(result.added).toBe('Anna_ live');
    expect(result.again).toBe('Anna_ live');
    expect(result.models).toEqual([{ name: 'Anna_ live', index: true }]);
    expect(result.converted).toEqual({ path: path.join(stems, 'Voice/Lead vocal - Anna_ live (+24).wav') });
    expect(fs.readFileSync(result.converted.path)).toEqual(Buffer.from([82, 73, 70, 70, 1, 2, 3, 4]));
    expect(result.outside).toBe('Voice model "../Kalvoren Voices/Anna_ live" not found');
    expect(result.progress).toBe(0);
    expect(result.harmony.files.map((f) => f.voice)).toEqual(['3up', '5down']);
    expect(result.harmony.files[0]!.path).toBe(path.join(stems, 'Harmonies/vocal - 3up.wav'));
    expect(result.report).toEqual({
      path: null,
      done: { frame_ms: 10, pitch: [0, 60.3, 60.3, 0], notes: [{ s: 1, e: 3, note: 60.3 }] },
    });
    expect(fs.readdirSync(path.join(root, 'tmp'))).toEqual([]);
  });
});
