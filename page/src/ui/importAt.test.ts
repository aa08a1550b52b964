import { beforeEach, expect, it } from 'vitest';

import { freeRowAt } from './importAt';
import { clipAt, freshProject } from '../edit/testing/project';

beforeEach(() => {
  freshProject(2);
  clipAt(0, 8, { length: 2 }); // beats 8 … 12 on the first track
});

it.each([
  ['a row with nothing in the bar from the beat', 0, 12.5, 0],
  ['a clip that ends on the beat still takes it', 0, 12, 2],
  ['a clip reaching into the beat takes it', 0, 11.9, 2],
  ['a clip starting within a bar after the beat takes it', 0, 4.5, 2],
  ['a clip starting a whole bar after the beat leaves it free', 0, 4, 0],
  ['another track is free', 1, 10, 1],
  ['below the last track: a new track', 5, 10, 2],
])('%s', (_, row, beat, free) => {
  expect(freeRowAt(row, beat)).toBe(free);
});
