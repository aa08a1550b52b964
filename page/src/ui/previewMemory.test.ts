import { describe, expect, it } from 'vitest';

import { PreviewMemory } from './previewMemory';

describe('the memory of prepared previews', () => {
  it('gives back the least recently previewed files past its limit, never the one in use or just kept', () => {
    const memory = new PreviewMemory<string>(100);
    const none = () => false;
    expect(memory.use('a', 40, none)).toEqual([]);
    expect(memory.use('b', 40, none)).toEqual([]);
    // Previewing a again makes b the oldest.
    expect(memory.use('a', undefined, none)).toEqual([]);
    expect(memory.use('c', 30, none)).toEqual(['b']);
    expect(memory.total).toBe(70);

    // The player's song stays although it is the oldest.
    const inPlayer = (key: string) => key === 'a';
    expect(memory.use('d', 50, inPlayer)).toEqual(['c']);
    expect([memory.has('a'), memory.has('d'), memory.total]).toEqual([true, true, 90]);

    // A file larger than the whole limit is still kept while it is the one previewed.
    expect(memory.use('huge', 500, none)).toEqual(['a', 'd']);
    expect(memory.total).toBe(500);
  });

  it('counts files that hold no bytes of their own (dropped files) as nothing', () => {
    const memory = new PreviewMemory<string>(10);
    for (const key of ['x', 'y', 'z']) expect(memory.use(key, 0, () => false)).toEqual([]);
    expect(memory.use('w', 10, () => false)).toEqual([]);
  });
});
