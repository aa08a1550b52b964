// A worker thread that answers numbered jobs: started on first use, ended after a while without
// work (which gives back its WebAssembly memory, grown to fit the largest job) unless it is kept
// for good. A worker that cannot start or fails is never used again (or, when asked, dropped so
// that the next job starts a new one), and every job waiting for it is rejected with
// `WorkerLost`, so its caller does the work on the interface thread instead. A long job may
// report as it goes: answers with a `progress` field come before its last answer.

/** The worker went away before answering. */
export class WorkerLost extends Error {}

export interface JobWorkerOptions {
  /** After a failure the next job starts a new worker, instead of all later work going to the page. */
  restartAfterFailure?: boolean;
}

interface Waiting<Answer> {
  resolve(answer: Answer): void;
  reject(error: Error): void;
  progress?: ((answer: Answer) => void) | undefined;
}

export class JobWorker<Request extends { job: number }, Answer extends { job: number }> {
  readonly #url: URL;
  readonly #name: string;
  readonly #idleMs: number | null;
  readonly #restartAfterFailure: boolean;
  #worker: Worker | null = null;
  #failed = false;
  #idleTimer: ReturnType<typeof setTimeout> | undefined;
  #nextJob = 1;
  readonly #waiting = new Map<number, Waiting<Answer>>();

  /** `idleMs`: how long the worker is kept without work; null keeps it for good. */
  constructor(url: URL, name: string, idleMs: number | null, { restartAfterFailure = false }: JobWorkerOptions = {}) {
    this.#url = url;
    this.#name = name;
    this.#idleMs = idleMs;
    this.#restartAfterFailure = restartAfterFailure;
  }

  /**
   * Posts a job with the next job number, handing over the `transfer` buffers; null when no
   * worker can run. `onProgress` hears the job's progress answers; the promise gives its last
   * answer, and rejects with `WorkerLost` when the worker fails.
   */
  run(
    request: Omit<Request, 'job'>,
    transfer: Transferable[],
    onProgress?: (answer: Answer) => void,
  ): Promise<Answer> | null {
    const worker = this.#started();
    if (!worker) return null;
    clearTimeout(this.#idleTimer);
    const job = this.#nextJob++;
    return new Promise((resolve, reject) => {
      this.#waiting.set(job, { resolve, reject, progress: onProgress });
      worker.postMessage({ ...request, job } as Request, transfer);
    });
  }

  #started(): Worker | null {
    if (this.#worker || this.#failed) return this.#worker;
    if (typeof Worker === 'undefined') {
      this.#failed = true;
      return null;
    }
    try {
      this.#worker = new Worker(this.#url, { type: 'module', name: this.#name });
    } catch (error) {
      this.#lose(String(error));
      return null;
    }
    this.#worker.onmessage = (event: MessageEvent<Answer>) => this.#answered(event.data);
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.#lose(event.message || 'it could not start');
    };
    return this.#worker;
  }

  #answered(answer: Answer): void {
    const waiting = this.#waiting.get(answer.job);
    if (!waiting) return;
    if ('progress' in answer) {
      waiting.progress?.(answer);
      return;
    }
    this.#waiting.delete(answer.job);
    waiting.resolve(answer);
    const idleMs = this.#idleMs;
    if (this.#waiting.size === 0 && idleMs !== null) this.#idleTimer = setTimeout(() => this.#end(), idleMs);
  }

  #end(): void {
    this.#worker?.terminate();
    this.#worker = null;
  }

  #lose(reason: string): void {
    const instead = this.#restartAfterFailure ? 'the jobs it held run' : 'its work runs';
    console.warn(`The ${this.#name} worker failed (${reason}); ${instead} on the page instead.`);
    this.#failed = !this.#restartAfterFailure;
    this.#end();
    clearTimeout(this.#idleTimer);
    const lost = [...this.#waiting.values()];
    this.#waiting.clear();
    for (const job of lost) job.reject(new WorkerLost(reason));
  }
}
