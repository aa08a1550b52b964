import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, undo } from './editPath';
import { selectAll, selectTrack } from './select';
import { clipAt, freshProject, select } from './testing/project';
import { startTrackMove } from './trackMove';
import { actOn, addTrack, deleteTrack, duplicateTrack } from './tracks';
import { editor } from '../model/editor';
import { state, TRACK_COLORS, type Track } from '../model/project';

const names = () => state.tracks.map((t) => t.name);

describe('adding a track', () => {
  beforeEach(() => {
    freshProject(2);
  });

  it('numbers it after the tracks there are and puts it where asked, with the next colour', () => {
    const [a, b] = state.tracks as [Track, Track];
    const c = addTrack();
    const named = addTrack('Vocals', 1);
    expect(names()).toEqual(['Track 1', 'Vocals', 'Track 2', 'Track 3']);
    const colour = (t: Track) => TRACK_COLORS.indexOf(t.color as (typeof TRACK_COLORS)[number]);
    expect([b, c, named].map(colour)).toEqual([1, 2, 3].map((i) => (colour(a) + i) % 8));
    expect(c).toMatchObject({ volume: 1, pan: 0, mute: false, solo: false });
    expect(canUndo()).toBe(false);
  });
});

describe('the tracks a header acts on', () => {
  it('are all selected tracks for one of several, else the track alone', () => {
    const [a, b, c] = freshProject(3) as [Track, Track, Track];
    editor.trackSel = new Set([c.id, a.id]);
    expect(actOn(c)).toEqual([a, c]);
    expect(actOn(b)).toEqual([b]);
    editor.trackSel = new Set([a.id]);
    expect(actOn(a)).toEqual([a]);
  });
});

describe('duplicating tracks', () => {
  it('puts each copy, with its settings and clips, under the track it copies', () => {
    const [a, b] = freshProject(2) as [Track, Track];
    a.name = 'Drums';
    b.name = 'Bass';
    Object.assign(a, { volume: 0.5, pan: -0.3, mute: true, solo: true, height: 200, voice: true, takeOf: b.id });
    a.fx.echo.on = true;
    a.env = { volume: [{ beat: 0, v: 0.5 }] };
    a.envShow = 'volume';
    const clip = clipAt(0, 4, { gain: 0.7 });
    editor.trackSel = new Set([a.id, b.id]);
    duplicateTrack(a);

    expect(names()).toEqual(['Drums', 'Drums copy', 'Bass', 'Bass copy']);
    const copy = state.tracks[1]!;
    expect(copy).toMatchObject({ volume: 0.5, pan: -0.3, mute: true, solo: true, height: 200, envShow: 'volume' });
    expect(copy).not.toHaveProperty('voice');
    expect(copy).not.toHaveProperty('takeOf');
    expect(copy.color).not.toBe(a.color);
    expect(copy.fx).toEqual(a.fx);
    expect(copy.fx).not.toBe(a.fx);
    expect(copy.env).toEqual(a.env);
    expect(copy.env!.volume).not.toBe(a.env.volume);
    const copied = state.clips.filter((c) => c.trackId === copy.id);
    expect(copied).toEqual([{ ...clip, id: copied[0]!.id, trackId: copy.id }]);
    expect(copied[0]!.id).not.toBe(clip.id);
    expect(editor.focusTrackId).toBe(state.tracks[3]!.id);
  });

  it("gives a group's copies a group of their own on each new track", () => {
    const [a, b] = freshProject(2) as [Track, Track];
    // One group across both tracks, two clips on each.
    for (const row of [0, 0, 1, 1]) clipAt(row, row * 8, { group: 'g1' });
    editor.trackSel = new Set([a.id, b.id]);
    duplicateTrack(b);
    const groupsOn = (t: Track) => new Set(state.clips.filter((c) => c.trackId === t.id).map((c) => c.group));
    const [, aCopy, , bCopy] = state.tracks as [Track, Track, Track, Track];
    expect(groupsOn(a)).toEqual(new Set(['g1']));
    expect(groupsOn(b)).toEqual(new Set(['g1']));
    expect(groupsOn(aCopy).size).toBe(1);
    expect(groupsOn(bCopy).size).toBe(1);
    expect(new Set([...groupsOn(aCopy), ...groupsOn(bCopy), 'g1']).size).toBe(3);
  });

  it('is one undo step, and a track held from before the undo is still found', () => {
    freshProject(1);
    clipAt(0, 0);
    const held = state.tracks[0]!;
    duplicateTrack(held);
    undo();
    expect(state.tracks).toHaveLength(1);
    expect(state.clips).toHaveLength(1);
    duplicateTrack(held);
    expect(state.tracks.map((t) => t.name)).toEqual(['Track 1', 'Track 1 copy']);
  });
});

describe('deleting tracks', () => {
  it('removes the tracks with their clips, selection and group partners left alone', () => {
    const [a, b, c] = freshProject(3) as [Track, Track, Track];
    const onA = clipAt(0, 0, { group: 'g1' });
    const onB = clipAt(1, 0, { group: 'g1' });
    const onC = clipAt(2, 0);
    select(onA, onB, onC);
    editor.trackSel = new Set([a.id, b.id]);
    editor.focusTrackId = a.id;
    deleteTrack(b);
    expect(state.tracks).toEqual([c]);
    expect(state.clips).toEqual([onC]);
    expect([...editor.selection]).toEqual([onC.id]);
    expect(editor.trackSel.size).toBe(0);
    // The focused track is gone; paste then uses the first row.
    expect(editor.focusTrackId).toBe(a.id);
    undo();
    expect(state.tracks.map((t) => t.id)).toEqual([a.id, b.id, c.id]);
  });

  it('ends a group left with one clip on the remaining tracks', () => {
    freshProject(2);
    const kept = clipAt(0, 0, { group: 'g1' });
    clipAt(1, 0, { group: 'g1' });
    deleteTrack(state.tracks[1]!);
    expect(state.clips).toEqual([kept]);
    expect(kept).not.toHaveProperty('group');
  });
});

describe('selecting tracks', () => {
  it.each([
    // Selected tracks before, the focused track, the track clicked, Shift, then the selected
    // tracks and clips after; the clip on B starts selected.
    [['A'], 'A', 'B', false, ['B'], ['B']],
    [[], 'A', 'C', true, ['A', 'C'], ['A', 'B', 'C']],
    [['B'], 'A', 'C', true, ['B', 'C'], ['B', 'C']],
    [['A', 'B'], 'A', 'B', true, ['A'], ['A']],
    [['B'], 'B', 'B', true, ['B'], ['B']],
  ])(
    '%j, focus on %s, a click on %s (Shift: %s) → tracks %j, clips %j',
    (before, focused, clicked, shift, tracks, clips) => {
      freshProject(3);
      const byName = new Map(state.tracks.map((t, i) => ['ABC'[i]!, t]));
      const clipOf = new Map([...byName.keys()].map((name, row) => [name, clipAt(row, 0).id]));
      const trackIds = (list: string[]) => list.map((name) => byName.get(name)!.id).sort();
      editor.trackSel = new Set(trackIds(before));
      editor.focusTrackId = byName.get(focused)!.id;
      editor.selection = new Set([clipOf.get('B')!]);
      selectTrack(byName.get(clicked)!, shift);
      expect([...editor.trackSel].sort()).toEqual(trackIds(tracks));
      expect([...editor.selection].sort()).toEqual(clips.map((name) => clipOf.get(name)!).sort());
      expect(editor.focusTrackId).toBe(byName.get(clicked)!.id);
      expect(canUndo()).toBe(false);
    },
  );

  it('all clips at once takes no undo step', () => {
    freshProject(2);
    const clips = [clipAt(0, 0), clipAt(1, 4)];
    selectAll();
    expect(editor.selection).toEqual(new Set(clips.map((c) => c.id)));
    expect(canUndo()).toBe(false);
  });
});

describe('moving a track by its header', () => {
  // Four tracks of 104 px: row r spans r × 104 … (r + 1) × 104.
  it.each([
    ['a press without a 6 px move', 1, 60, [62], ['A', 'B', 'C', 'D'], [null]],
    ['below the middle of the next row', 0, 20, [170], ['B', 'A', 'C', 'D'], [2]],
    ['above the middle of the next row', 0, 20, [150], ['A', 'B', 'C', 'D'], [1]],
    ['to the top', 3, 350, [10], ['D', 'A', 'B', 'C'], [0]],
    ['past the last track', 0, 20, [900], ['B', 'C', 'D', 'A'], [4]],
    ['back where it started', 1, 150, [400, 150], ['A', 'B', 'C', 'D'], [4, 1]],
  ])('%s', (_, from, y0, path, order, drops) => {
    freshProject(4);
    state.tracks.forEach((t, i) => (t.name = 'ABCD'[i]!));
    const drag = startTrackMove(state.tracks[from]!, y0);
    expect(path.map((y) => drag.move(y))).toEqual(drops);
    drag.release();
    expect(names()).toEqual(order);
    expect(canUndo()).toBe(names().join() !== 'A,B,C,D');
  });

  it('moves only the dragged track when several are selected', () => {
    freshProject(3);
    state.tracks.forEach((t, i) => (t.name = 'ABC'[i]!));
    editor.trackSel = new Set(state.tracks.slice(0, 2).map((t) => t.id));
    const drag = startTrackMove(state.tracks[0]!, 20);
    drag.move(300);
    drag.release();
    expect(names()).toEqual(['B', 'C', 'A']);
  });
});
