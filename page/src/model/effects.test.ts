import { describe, expect, it } from 'vitest';

import { fmtFilter } from './effects';

describe('the DJ filter as shown', () => {
  it.each([
    [0, 'Off', 'Off'],
    [0.004, 'Off', 'Off'],
    [-0.005, 'Low-pass 1%', 'LP 1%'],
    [-0.35, 'Low-pass 35%', 'LP 35%'],
    [1, 'High-pass 100%', 'HP 100%'],
  ])('%s reads "%s", and "%s" in the effects panel', (f, long, short) => {
    expect([fmtFilter(f), fmtFilter(f, true)]).toEqual([long, short]);
  });
});
