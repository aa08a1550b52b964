import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { JobWorker, WorkerLost } from './jobWorker';

interface Request {
  job: number;
  text: string;
}
type Answer = { job: number; progress: string } | { job: number; done: string } | { job: number; failure: string };

/** A worker that records what it is sent and answers when the test says so. */
class FakeWorker {
  onmessage: ((event: { data: Answer }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  readonly sent: Request[] = [];
  terminated = false;

  postMessage(request: Request): void {
    this.sent.push(request);
  }
  terminate(): void {
    this.terminated = true;
  }
  answer(data: Answer): void {
    this.onmessage?.({ data });
  }
  fail(message: string): void {
    this.onerror?.({ message, preventDefault() {} });
  }
}

const IDLE_MS = 1000;
let opened: FakeWorker[] = [];
let warnings: string[] = [];

/** A FakeWorker that the test can reach, made where the client makes its worker. */
class OpenedWorker extends FakeWorker {
  constructor() {
    super();
    opened.push(this);
  }
}

function jobWorker(idleMs: number | null = IDLE_MS, restartAfterFailure = false): JobWorker<Request, Answer> {
  return new JobWorker<Request, Answer>(new URL('file:///fake-worker.js'), 'fake', idleMs, { restartAfterFailure });
}

/** Runs a job whose result is its `done` text; progress texts are collected. */
function run(worker: JobWorker<Request, Answer>, text: string, progress: string[] = []): Promise<string> | null {
  const answering = worker.run({ text }, [], (answer) => {
    if ('progress' in answer) progress.push(answer.progress);
  });
  return (
    answering?.then((answer) => {
      if ('failure' in answer) throw new Error(answer.failure);
      if (!('done' in answer)) throw new Error('a progress answer ended the job');
      return answer.done;
    }) ?? null
  );
}

beforeEach(() => {
  opened = [];
  warnings = [];
  vi.useFakeTimers();
  vi.stubGlobal('Worker', OpenedWorker);
  vi.spyOn(console, 'warn').mockImplementation((text: string) => void warnings.push(text));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('JobWorker', () => {
  it('routes each answer to its own job, progress first, and ends an idle worker', async () => {
    const worker = jobWorker();
    const progressA: string[] = [];
    const a = run(worker, 'a', progressA)!;
    const b = run(worker, 'b')!;
    expect(opened).toHaveLength(1);
    const [thread] = opened;
    expect(thread!.sent).toEqual([
      { job: 1, text: 'a' },
      { job: 2, text: 'b' },
    ]);
    thread!.answer({ job: 2, done: 'B' });
    thread!.answer({ job: 1, progress: 'half' });
    thread!.answer({ job: 1, done: 'A' });
    await expect(a).resolves.toBe('A');
    await expect(b).resolves.toBe('B');
    expect(progressA).toEqual(['half']);

    vi.advanceTimersByTime(IDLE_MS);
    expect(thread!.terminated).toBe(true);
    // The next job starts a new worker.
    void run(worker, 'c');
    expect(opened).toHaveLength(2);
  });

  it('hands a failure answer to its job and keeps the worker for the next', async () => {
    const worker = jobWorker();
    const failing = run(worker, 'x')!;
    opened[0]!.answer({ job: 1, failure: 'bad input' });
    await expect(failing).rejects.toThrow('bad input');
    const next = run(worker, 'y')!;
    opened[0]!.answer({ job: 2, done: 'Y' });
    await expect(next).resolves.toBe('Y');
    expect(opened).toHaveLength(1);
  });

  it('gives the jobs of a failed worker back as lost, and runs no worker after that', async () => {
    const worker = jobWorker();
    const pending = [run(worker, 'a')!, run(worker, 'b')!];
    opened[0]!.fail('module did not load');
    for (const job of pending) await expect(job).rejects.toBeInstanceOf(WorkerLost);
    expect(opened[0]!.terminated).toBe(true);
    expect(warnings).toEqual(['The fake worker failed (module did not load); its work runs on the page instead.']);
    expect(run(worker, 'c')).toBeNull();
  });

  it('keeps a worker for good when asked, and after a failure starts a new one for the next job', async () => {
    const worker = jobWorker(null, true);
    const first = run(worker, 'a')!;
    opened[0]!.answer({ job: 1, done: 'A' });
    await expect(first).resolves.toBe('A');
    vi.advanceTimersByTime(100 * IDLE_MS);
    expect(opened[0]!.terminated).toBe(false);

    const lost = run(worker, 'b')!;
    opened[0]!.fail('out of memory');
    await expect(lost).rejects.toBeInstanceOf(WorkerLost);
    expect(warnings).toEqual(['The fake worker failed (out of memory); the jobs it held run on the page instead.']);
    const next = run(worker, 'c')!;
    expect(opened).toHaveLength(2);
    opened[1]!.answer({ job: 3, done: 'C' });
    await expect(next).resolves.toBe('C');
  });

  it('runs nothing where there are no workers', () => {
    vi.stubGlobal('Worker', undefined);
    expect(run(jobWorker(), 'a')).toBeNull();
  });
});
