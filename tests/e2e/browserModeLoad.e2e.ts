// Browser mode under load, on loopback only and bounded in count: many keyed commands at once,
// side by side with junk that has no key or comes from elsewhere. Every keyed command gets its
// right answer, no junk request gets a 200, and the host's memory stays bounded. The figures
// (requests, answers by status, the host's memory) are attached to the test's report.
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { expect, startHost, stopHost, test } from './host';
import { rawRequest } from './rawHttp';
import { homeEnv } from './testHome';

const keyedWorkers = 16;
const keyedRounds = 25; // each round: app_version, file_info, save_file and read_file of 64 KB
const junkWorkers = 16;
const junkRounds = 40;

function memory(pid: number): { rss: number; peak: number } {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (field: string): number => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)?.[1]);
  return { rss: kb('VmRSS') * 1024, peak: kb('VmHWM') * 1024 };
}

test('browser mode answers every keyed command rightly beside junk, within bounded memory', async () => {
  test.setTimeout(240_000);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'wavelorn-load-e2e-'));
  const host = await startHost([], homeEnv(root));
  try {
    const hostHeader = host.origin.replace('http://', '');
    const agent = new http.Agent({ keepAlive: true, maxSockets: keyedWorkers });
    const call = (command: string, body: Buffer | string, headers: Record<string, string>) =>
      new Promise<{ status: number; body: Buffer }>((resolve, reject) => {
        const request = http.request(
          `${host.origin}/cmd/${command}`,
          { method: 'POST', agent, headers: { 'X-Wavelorn-Key': host.key, ...headers } },
          (response) => {
            const chunks: Buffer[] = [];
            response.on('data', (chunk: Buffer) => chunks.push(chunk));
            response.on('end', () => resolve({ status: response.statusCode ?? 0, body: Buffer.concat(chunks) }));
          },
        );
        request.on('error', reject);
        request.end(body);
      });
    const json = (command: string, args: object) =>
      call(command, JSON.stringify(args), { 'Content-Type': 'application/json' });

    const known = path.join(root, 'known.bin');
    fs.writeFileSync(known, randomBytes(12345));
    const before = memory(host.process.pid!);
    const wrong: string[] = [];
    let keyedAnswered = 0;
    const keyed = async (worker: number): Promise<void> => {
      for (let round = 0; round < keyedRounds; round++) {
        const version = await json('app_version', {});
        if (version.status !== 200 || version.body.toString() !== '"1.0.0"') wrong.push('app_version');
        const info = await json('file_info', { path: known });
        if (info.status !== 200 || JSON.parse(info.body.toString()).size !== 12345) wrong.push('file_info');
        const file = path.join(root, `saved-${worker}.bin`);
        const bytes = randomBytes(64 * 1024);
        const saved = await call('save_file', bytes, {
          'Content-Type': 'application/octet-stream',
          path: encodeURIComponent(file),
        });
        if (saved.status !== 200) wrong.push(`save_file ${saved.status} ${saved.body.toString()}`);
        const read = await json('read_file', { path: file });
        if (read.status !== 200 || !read.body.equals(bytes)) wrong.push('read_file');
        keyedAnswered += 4;
      }
    };

    const junkStatuses = new Map<string, number>();
    const junkHeads = [
      `POST /cmd/app_version HTTP/1.1\r\nHost: ${hostHeader}\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}`,
      `POST /cmd/save_file HTTP/1.1\r\nHost: ${hostHeader}\r\nX-Wavelorn-Key: ${'0'.repeat(32)}\r\nContent-Length: ${2 ** 40}\r\n\r\n`,
      `POST /cmd/read_file HTTP/1.1\r\nHost: evil.test\r\nX-Wavelorn-Key: ${host.key}\r\nContent-Length: 2\r\n\r\n{}`,
      `POST /cmd/app_version HTTP/1.1\r\nHost: ${hostHeader}\r\nOrigin: http://evil.test\r\nContent-Length: 2\r\n\r\n{}`,
      `GET /index.html HTTP/1.1\r\nHost: ${hostHeader}\r\nContent-Length: ${2 ** 30}\r\n\r\n`,
      `NONSENSE\r\n\r\n`,
    ];
    const junk = async (worker: number): Promise<void> => {
      for (let round = 0; round < junkRounds; round++) {
        const head = junkHeads[(worker + round) % junkHeads.length]!;
        const answer = await rawRequest(host.origin, head).then(
          (a) => String(a.status),
          () => 'closed without an answer',
        );
        junkStatuses.set(answer, (junkStatuses.get(answer) ?? 0) + 1);
      }
    };

    let peakDuring = before.rss;
    const sampler = setInterval(() => (peakDuring = Math.max(peakDuring, memory(host.process.pid!).rss)), 20);
    const started = Date.now();
    await Promise.all([
      ...Array.from({ length: keyedWorkers }, (_, i) => keyed(i)),
      ...Array.from({ length: junkWorkers }, (_, i) => junk(i)),
    ]);
    const seconds = (Date.now() - started) / 1000;
    clearInterval(sampler);
    agent.destroy();
    const after = memory(host.process.pid!);

    const figures = {
      keyedRequests: keyedWorkers * keyedRounds * 4,
      keyedAnsweredRightly: keyedAnswered - wrong.length,
      junkRequests: junkWorkers * junkRounds,
      junkAnswers: Object.fromEntries(junkStatuses),
      seconds,
      hostRssMiB: { before: before.rss / 2 ** 20, peakSampled: peakDuring / 2 ** 20, after: after.rss / 2 ** 20 },
      hostPeakRssMiB: after.peak / 2 ** 20,
    };
    test.info().annotations.push({ type: 'figures', description: JSON.stringify(figures) });
    console.log(`browser mode load: ${JSON.stringify(figures)}`);

    expect(wrong).toEqual([]);
    expect(keyedAnswered).toBe(keyedWorkers * keyedRounds * 4);
    expect(junkStatuses.get('200') ?? 0).toBe(0);
    // Bounded: the junk's stated terabytes are never taken in; what stays is the keyed bodies in
    // flight (16 × 64 KB each way) and the allocator's keep, far below this.
    expect(after.peak - before.rss).toBeLessThan(256 * 2 ** 20);
  } finally {
    await stopHost(host);
    fs.rmSync(root, { recursive: true, force: true });
  }
});
