// Stem separation through the real host in browser mode, with the fake separation tool installed
// the way the add-on is: an interpreter in the add-on folder and separate.py beside the program.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, test, type ServedHost } from './host';
import { copyProgram } from './programCopy';
import { homeEnv } from './testHome';

type DesktopModule = typeof import('../../page/desktop');
const DESKTOP = '/desktop.js';

const fixtures = path.resolve('tests/fixtures/python_tools');
// The fake separation tool and the helpers it imports.
const SCRIPTS = ['separate.py', 'fake_tool.py'];

interface Install {
  readonly root: string;
  readonly program: string;
  readonly env: NodeJS.ProcessEnv;
}

// A program folder holding a copy of the program and the fake tool (the program finds its scripts
// beside itself), and a home whose add-on folder holds the tool's interpreter.
function install(): Install {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-stems-e2e-'));
  const programFolder = path.join(root, 'program');
  const venvBin = path.join(root, '.local/share/Kalvoren/venv/bin');
  fs.mkdirSync(venvBin, { recursive: true });
  const program = copyProgram(programFolder);
  for (const script of SCRIPTS) fs.copyFileSync(path.join(fixtures, script), path.join(programFolder, script));
  fs.symlinkSync('/usr/bin/python3', path.join(venvBin, 'python'));
  return { root, program, env: homeEnv(root) };
}

// Ended: no such process, or only an exit status left for whoever adopted it to collect.
function gone(pid: number): boolean {
  try {
    process.kill(pid, 0);
  } catch {
    return true;
  }
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
}

test.describe('stem separation in browser mode', () => {
  let setup: Install;
  let host: ServedHost | undefined;

  test.afterEach(() => {
    host?.process.kill('SIGTERM');
    host = undefined;
    fs.rmSync(setup.root, { recursive: true, force: true });
  });

  test('separates a WAV, polls the job to done, fetches a stem and finds the result again', async ({ page }) => {
    setup = install();
    host = await startHost([], setup.env, setup.program);
    await page.goto(host.url);

    const result = await page.evaluate(async (url) => {
      const stems = ((await import(url)) as DesktopModule).desktop!.stems;
      // A tenth of a second of a 440 Hz tone, 16-bit mono at 8 kHz.
      const frames = 800;
      const wav = new DataView(new ArrayBuffer(44 + frames * 2));
      const text = (offset: number, value: string) =>
        [...value].forEach((c, i) => wav.setUint8(offset + i, c.charCodeAt(0)));
      text(0, 'RIFF');
      wav.setUint32(4, 36 + frames * 2, true);
      text(8, 'WAVEfmt ');
      wav.setUint32(16, 16, true);
      wav.setUint16(20, 1, true);
      wav.setUint16(22, 1, true);
      wav.setUint32(24, 8000, true);
      wav.setUint32(28, 16000, true);
      wav.setUint16(32, 2, true);
      wav.setUint16(34, 16, true);
      text(36, 'data');
      wav.setUint32(40, frames * 2, true);
      for (let i = 0; i < frames; i++)
        wav.setInt16(44 + i * 2, Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / 8000)), true);
      const bytes = new Uint8Array(wav.buffer);

      const status = await stems.status();
      const queued = await stems.separate(bytes, '4', 'E2E: Song');
      let job = queued;
      const seen = new Set<string>([job.state]);
      while (job.state !== 'done' && job.state !== 'error') {
        await new Promise((resolve) => setTimeout(resolve, 50));
        job = await stems.job(job.id);
        seen.add(job.state);
      }
      const vocals = new Uint8Array(await stems.file(job.id, 'vocals'));
      const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-1', bytes)), (b) =>
        b.toString(16).padStart(2, '0'),
      ).join('');
      const earlier = await stems.lookup(digest, '4', 'E2E: Song', 'wav');
      const unknownJob = await stems.file(queued.id + 'x', 'vocals').then(
        () => 'answered',
        (error: Error) => error.message,
      );
      return {
        status,
        queued,
        job,
        seen: [...seen],
        sameBytes: vocals.length === bytes.length && vocals.every((b, i) => b === bytes[i]),
        earlier,
        unknownJob,
      };
    }, DESKTOP);

    expect(result.status).toMatchObject({ available: true, ok: true, device: 'cpu' });
    expect(result.queued).toMatchObject({ state: 'queued', cached: false, name: 'E2E: Song', label: '4 stems' });
    const folder = path.join(setup.root, 'Music/Kalvoren Stems/E2E_ Song (4 stems)');
    expect(result.job).toMatchObject({
      state: 'done',
      progress: 1,
      device: 'cpu',
      stems: ['drums', 'bass', 'other', 'vocals'],
      folder,
      files: { vocals: path.join(folder, 'vocals.wav') },
    });
    expect(result.seen).toContain('done');
    expect(result.sameBytes).toBe(true);
    expect(result.earlier).toMatchObject({ state: 'done', cached: true, folder });
    expect(result.unknownJob).toBe('no such job');
    expect(fs.readdirSync(path.join(setup.root, 'tmp'))).toEqual([]);
  });

  test('ending the program ends a running separation', async ({ page }) => {
    setup = install();
    const log = path.join(setup.root, 'tool-log.jsonl');
    Object.assign(setup.env, {
      FAKE_SEPARATE: 'wait',
      FAKE_RELEASE: path.join(setup.root, 'never'),
      FAKE_TOOL_LOG: log,
    });
    // The process id of the separation run (the check before it logs too).
    const runningTool = () =>
      fs.existsSync(log)
        ? fs
            .readFileSync(log, 'utf8')
            .split('\n')
            .filter((line) => line.includes('--input'))
            .map((line) => (JSON.parse(line) as { pid: number }).pid)[0]
        : undefined;
    host = await startHost([], setup.env, setup.program);
    await page.goto(host.url);

    const state = await page.evaluate(async (url) => {
      const stems = ((await import(url)) as DesktopModule).desktop!.stems;
      let job = await stems.separate(new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4]), '4fast', 'Long song');
      while (job.state === 'queued') job = await stems.job(job.id);
      return job.state;
    }, DESKTOP);
    expect(state).toBe('running');
    await expect.poll(runningTool).toBeDefined();
    const tool = runningTool()!;
    expect(gone(tool)).toBe(false);

    host.process.kill('SIGTERM');
    host = undefined;
    await expect.poll(() => gone(tool), { timeout: 10_000 }).toBe(true);
  });
});
