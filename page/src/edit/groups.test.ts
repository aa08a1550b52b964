import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { freshGroups, groupSelection, ungroupSelection } from './groups';
import { clipAt, freshProject, messages, select } from './testing/project';
import { groupColor, groupMembers } from '../model/groups';
import { state, type Clip } from '../model/project';

beforeEach(() => {
  freshProject(2);
});

const groups = () => state.clips.map((c) => c.group);

describe('fresh groups for copies', () => {
  it('turn each old group into one new group, and a lone copy into no group', () => {
    const copies: Clip[] = [
      { ...clipAt(0, 0), group: 'g1' },
      { ...clipAt(0, 8), group: 'g2' },
      { ...clipAt(1, 0), group: 'g1' },
      { ...clipAt(1, 8) },
    ];
    freshGroups(copies);
    const [a, lone, b, none] = copies.map((c) => c.group);
    expect(a).toMatch(/^g\d+$/);
    expect(a).not.toBe('g1');
    expect(b).toBe(a);
    expect(lone).toBeUndefined();
    expect(none).toBeUndefined();
    expect('group' in copies[1]!).toBe(false);
  });
});

describe('grouping', () => {
  it('puts the selected clips in one new group and ends an old group left with one clip', () => {
    const [a, b, c] = [clipAt(0, 0, { group: 'g1' }), clipAt(0, 8, { group: 'g1' }), clipAt(1, 0)];
    select(b, c);
    groupSelection();
    expect(b.group).toBe(c.group);
    expect(b.group).not.toBe('g1');
    expect(a).not.toHaveProperty('group');
    expect(groupMembers(c)).toEqual([b, c]);
    expect(messages()).toEqual(['Grouped 2 clips — they now move together (Ctrl+Shift+G ungroups)']);
    undo();
    expect(groups()).toEqual(['g1', 'g1', undefined]);
  });

  it('keeps an old group of the unselected clips that still have each other', () => {
    const [, , c] = [clipAt(0, 0, { group: 'g1' }), clipAt(0, 8, { group: 'g1' }), clipAt(1, 0, { group: 'g1' })];
    select(c, clipAt(1, 8));
    groupSelection();
    expect(groups().slice(0, 2)).toEqual(['g1', 'g1']);
  });

  it('needs two clips', () => {
    select(clipAt(0, 0));
    groupSelection();
    expect(messages()).toEqual(['Select two or more clips to group (Shift+click, or drag a box)']);
    expect(canUndo()).toBe(false);
  });
});

describe('ungrouping', () => {
  it('ends the whole group of any selected clip, unselected members too', () => {
    const [a] = [clipAt(0, 0, { group: 'g1' }), clipAt(0, 8, { group: 'g1' }), clipAt(1, 0, { group: 'g2' })];
    clipAt(1, 8, { group: 'g2' });
    select(a);
    ungroupSelection();
    expect(groups()).toEqual([undefined, undefined, 'g2', 'g2']);
    expect(messages()).toEqual(['Ungrouped']);
  });

  it('says so when no selected clip is grouped', () => {
    select(clipAt(0, 0));
    ungroupSelection();
    expect(messages()).toEqual(['No grouped clips selected']);
    expect(canUndo()).toBe(false);
  });
});

describe('group colours', () => {
  it('are a hue from the id at 85 % saturation and 62 % lightness', () => {
    // g = 103, then 103 × 31 + 51 ("3") = 3244, which is 4 modulo 360.
    expect(groupColor('g3')).toBe('hsl(4, 85%, 62%)');
    expect(groupColor('g3')).not.toBe(groupColor('g4'));
  });
});
