import { describe, expect, it } from 'vitest';

import { addAllCommands } from './commandSet';
import { allCommands, hintOf } from './ui/commands';
import { keyHint } from './ui/keys';

describe("the editor's commands", () => {
  // Two commands of one context sharing a key would throw here.
  addAllCommands();
  const keyed = allCommands().filter((c) => (c.keys ?? []).length > 0);

  it('show one of their own keys as the hint', () => {
    const wrong = keyed.filter((c) => !c.keys!.some((key) => keyHint(key) === hintOf(c)));
    expect(wrong.map((c) => `${c.id}: ${hintOf(c)}`)).toEqual([]);
  });

  it('that are keys only, without an item or a button, are exactly these', () => {
    const keyOnly = keyed.filter((c) => !c.place?.length).map((c) => c.id);
    expect(keyOnly.sort()).toEqual(
      [
        'clips.nudgeEarlier',
        'clips.nudgeEarlierFine',
        'clips.nudgeLater',
        'clips.nudgeLaterFine',
        'edit.clearSelection',
        'play.barBack',
        'play.barOn',
        'play.beatBack',
        'play.beatOn',
        'play.addMarker',
        ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => `play.marker${n}`),
        'play.markerBack',
        'play.markerOn',
        'tempo.markDownbeat',
        'tempo.measure',
        'tempo.tap',
        'view.pageDown',
        'view.pageLeft',
        'view.pageRight',
        'view.pageUp',
        'view.scrollDown',
        'view.scrollUp',
        'view.toggleSnap',
      ].sort(),
    );
  });
});
