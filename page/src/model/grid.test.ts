import { beforeEach, expect, it } from 'vitest';

import { editor, resetEditor, type SnapMode } from './editor';
import { gridSize, snap } from './grid';
import { newProjectState, replaceState, state } from './project';

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

it('snaps to the nearest line of the grid, halves rounding up, unless off or held', () => {
  const cases: Array<[SnapMode, number, boolean, number]> = [
    ['bar', 5.9, false, 4],
    ['bar', 6, false, 8],
    ['beat', 2.5, false, 3],
    ['beat', -2.5, false, -2],
    ['half', 1.3, false, 1.5],
    ['quarter', 1.3, false, 1.25],
    ['off', 5.9, false, 5.9],
    ['bar', 5.9, true, 5.9],
  ];
  for (const [mode, beat, noSnap, expected] of cases) {
    editor.snapMode = mode;
    expect(snap(beat, noSnap), `${mode} ${beat} ${noSnap}`).toBe(expected);
  }
});

it("measures bars in the project's beats per bar", () => {
  state.beatsPerBar = 3;
  editor.snapMode = 'bar';
  expect(gridSize()).toBe(3);
  expect(snap(4.4)).toBe(3);
  editor.snapMode = 'off';
  expect(gridSize()).toBe(0);
});
