import { describe, expect, it } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { addRecent, recentProjects, removeRecent, RECENT_LIMIT } from './recentProjects';

const storage = memoryStorageForEachTest();

const paths = () => recentProjects().map((entry) => entry.path);

describe('the recent list', () => {
  it(`keeps the newest ${RECENT_LIMIT}, newest first, and a path once in any letter case`, () => {
    for (let i = 1; i <= 12; i++) addRecent(`/sets/Set ${i}.kalvoren`, i);
    addRecent('/SETS/set 5.KALVOREN', 13);
    expect(paths()).toHaveLength(RECENT_LIMIT);
    expect(paths().slice(0, 3)).toEqual(['/SETS/set 5.KALVOREN', '/sets/Set 12.kalvoren', '/sets/Set 11.kalvoren']);
    expect(paths().filter((path) => path.toLowerCase() === '/sets/set 5.kalvoren')).toHaveLength(1);
    expect(recentProjects()[0]!.at).toBe(13);
  });

  it('removes exactly the path it is given', () => {
    addRecent('/a/Set.kalvoren', 1);
    addRecent('/b/Set.kalvoren', 2);
    removeRecent('/A/Set.kalvoren');
    removeRecent('/b/Set.kalvoren');
    expect(paths()).toEqual(['/a/Set.kalvoren']);
  });

  it.each([
    ['damaged text', '[{"path": "/a.kalvoren"'],
    ['no list', '{"path": "/a.kalvoren"}'],
  ])('reads %s as empty', (_, value) => {
    storage().setItem('kalvoren:recent', value);
    expect(recentProjects()).toEqual([]);
  });

  it('passes over entries without a path, and keeps nothing new when the store refuses', () => {
    const store = storage();
    store.setItem('kalvoren:recent', JSON.stringify([{ at: 5 }, 'x', { path: '/a.kalvoren', at: 4 }]));
    expect(recentProjects()).toEqual([{ path: '/a.kalvoren', at: 4 }]);
    store.refuse = true;
    expect(() => addRecent('/b.kalvoren')).not.toThrow();
    expect(paths()).toEqual(['/a.kalvoren']);
  });
});
