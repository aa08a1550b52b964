import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const answers: number[] = [];
vi.mock('../../desktop', () => ({
  desktop: { voice: { progress: () => Promise.resolve(answers.shift() ?? 0) } },
}));

const { toolProgress } = await import('./toolProgress');
const { POLL_MS } = await import('./toolRun');

describe('toolProgress', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, number[], (number | null)[]]>([
    ['counts from the start when the host said 0 at the send', [0, 0.3, 0.8], [0, 0.3, 0.8]],
    ["ignores the last run's value until it falls below it, then counts", [0.9, 0.9, 0.95, 0.1, 0.6], [null, 0.1, 0.6]],
    ['counts from a fall even to a value above 0', [0.5, 0.4, 0.7], [null, 0.4, 0.7]],
  ])('%s', async (_, polled, shown) => {
    answers.splice(0, answers.length, ...polled);
    const seen: (number | null)[] = [];
    const progress = toolProgress({ progress: (fraction) => seen.push(fraction) }, 'Working');
    await progress.show();
    for (let i = 1; i < polled.length; i++) await vi.advanceTimersByTimeAsync(POLL_MS);
    progress.stop();
    await vi.advanceTimersByTimeAsync(POLL_MS * 3);
    expect(seen).toEqual(shown);
  });
});
