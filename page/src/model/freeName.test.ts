import { expect, it } from 'vitest';

import { freeName } from './freeName';

it('finds the first free name with a number in parentheses', async () => {
  const taken = new Set(['01 - A (1).wav', '01 - A (2).wav', 'notes (1)']);
  expect(await freeName('01 - A.wav', (n) => taken.has(n))).toBe('01 - A (3).wav');
  expect(await freeName('notes', async (n) => taken.has(n))).toBe('notes (2)');
  expect(await freeName('v1.2.mp3', () => false)).toBe('v1.2 (1).mp3');
});
