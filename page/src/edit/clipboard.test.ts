import { beforeEach, describe, expect, it, vi } from 'vitest';

import { clipboard, copySelection, cutSelection, deleteSelection, paste } from './clipboard';
import { canUndo, undo } from './editPath';
import { copiedAttrs, pasteAttributes, PASTE_ATTRS, type PasteKind } from './pasteAttributes';
import { clipAt, freshProject, ids, messages, select } from './testing/project';
import { deleteTrack } from './tracks';
import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';

beforeEach(() => {
  freshProject(5);
});

const onRow = (row: number) => state.clips.filter((c) => c.trackId === state.tracks[row]!.id);

describe('copying', () => {
  it('keeps each clip with its place relative to the earliest clip and the topmost track', () => {
    const late = clipAt(4, 10);
    const early = clipAt(2, 6);
    select(late, early);
    expect(copySelection()).toBe(true);
    expect(clipboard!.map(({ clip, rel, row }) => [clip.id, rel, row])).toEqual([
      [late.id, 4, 2],
      [early.id, 0, 0],
    ]);
    expect(messages()).toEqual(['Copied 2 clips']);
    expect(canUndo()).toBe(false);
  });

  it('takes the settings of the clip that starts first, the earlier in the list on a tie', () => {
    state.tracks[1]!.volume = 0.25;
    const a = clipAt(0, 4, { gain: 0.5 });
    const b = clipAt(1, 2, { gain: 0.8, pitch: -2 });
    const tie = clipAt(2, 2, { gain: 0.3 });
    select(a, b, tie);
    copySelection();
    expect(copiedAttrs!.clip).toMatchObject({ gain: 0.8, pitch: -2, pan: 0, fadeIn: 0, fadeInCurve: null });
    expect(copiedAttrs!.track!.volume).toBe(0.25);
  });

  it('of nothing says nothing and keeps the clipboard', () => {
    select(clipAt(0, 0));
    copySelection();
    messages();
    const kept = clipboard;
    select();
    expect(copySelection()).toBe(false);
    expect(messages()).toEqual([]);
    expect(clipboard).toBe(kept);
  });
});

describe('pasting', () => {
  it('clips from rows 2 and 4 onto the last track appends two numbered tracks', () => {
    const upper = clipAt(2, 0);
    const lower = clipAt(4, 3);
    select(upper, lower);
    copySelection();
    editor.focusTrackId = state.tracks[4]!.id;
    editor.playhead = 16;
    paste();
    expect(state.tracks.map((t) => t.name).slice(5)).toEqual(['Track 6', 'Track 7']);
    expect(onRow(4).map((c) => c.startBeat)).toEqual([3, 16]);
    expect(onRow(6).map((c) => c.startBeat)).toEqual([19]);
    expect(editor.selection).toEqual(new Set(ids([onRow(4)[1]!, onRow(6)[0]!])));
  });

  it('twice in a row puts the second copy right after the first', () => {
    select(clipAt(0, 2), clipAt(1, 4));
    copySelection();
    editor.playhead = 20;
    paste();
    paste();
    // Each copy spans 10 beats: from its first start to its last end.
    expect(state.clips.map((c) => c.startBeat)).toEqual([2, 4, 20, 22, 30, 32]);
    expect(editor.playhead).toBe(40);
  });

  it('onto no focused track uses the first row, also once the focused track is deleted', () => {
    select(clipAt(3, 0));
    copySelection();
    editor.focusTrackId = state.tracks[3]!.id;
    deleteTrack(state.tracks[3]!);
    paste();
    expect(onRow(0)).toHaveLength(1);
  });

  it('gives pasted copies of a group a new group of their own', () => {
    select(clipAt(0, 0, { group: 'g1' }), clipAt(1, 0, { group: 'g1' }));
    copySelection();
    paste();
    const pasted = state.clips.slice(2);
    expect(pasted[0]!.group).toBeDefined();
    expect(pasted[0]!.group).not.toBe('g1');
    expect(pasted[1]!.group).toBe(pasted[0]!.group);
  });

  it('is one undo step, tracks and all', () => {
    select(clipAt(4, 0));
    copySelection();
    editor.focusTrackId = state.tracks[4]!.id;
    editor.playhead = 8;
    paste();
    paste();
    undo();
    expect(state.clips).toHaveLength(2);
    undo();
    expect(state.clips).toHaveLength(1);
    expect(state.tracks).toHaveLength(5);
  });
});

describe('cutting and deleting', () => {
  it('cut copies, then deletes the selection and ends groups left with one clip', () => {
    const a = clipAt(0, 0, { group: 'g1' });
    const b = clipAt(0, 8, { group: 'g1' });
    const c = clipAt(1, 0);
    select(a, c);
    cutSelection();
    expect(clipboard!.map((e) => e.clip.id)).toEqual([a.id, c.id]);
    expect(state.clips).toEqual([b]);
    expect(b).not.toHaveProperty('group');
    expect(editor.selection.size).toBe(0);
    undo();
    expect(state.clips.map((x) => x.group)).toEqual(['g1', 'g1', undefined]);
  });

  it('of nothing does nothing', () => {
    clipAt(0, 0);
    deleteSelection();
    cutSelection();
    expect(state.clips).toHaveLength(1);
    expect(canUndo()).toBe(false);
  });
});

describe('pasting settings', () => {
  function copyFrom(fields: Partial<Clip>): Clip {
    const source = clipAt(0, 0, fields);
    const track = state.tracks[0]!;
    track.volume = 0.4;
    track.pan = 0.6;
    track.fx.reverb.on = true;
    track.env = { filter: [{ beat: 0, v: -0.5 }] };
    select(source);
    copySelection();
    messages();
    return source;
  }

  const copied: Partial<Clip> = {
    gain: 0.5,
    gainPts: [{ r: 0, v: 0.8 }],
    pan: -0.5,
    fadeIn: 2,
    fadeOutCurve: 'slow',
    pitch: 5,
    reverse: true,
  };
  const target: Partial<Clip> = {
    gain: 2,
    panPts: [{ r: 1, v: 1 }],
    fadeOut: 3,
    fadeInCurve: 'fast',
    pitch: -1,
  };

  it.each<[PasteKind, Partial<Clip>, string]>([
    ['volume', { gain: 0.5, gainPts: copied.gainPts! }, 'clip volume'],
    ['pan', { pan: -0.5 }, 'clip pan'],
    ['fades', { fadeIn: 2, fadeOutCurve: 'slow' }, 'fades'],
    ['pitch', { pitch: 5, reverse: true }, 'pitch and reverse'],
    ['effects', {}, 'track effects'],
    ['mix', {}, 'track volume and pan'],
  ])('of the kind %s changes just those settings', (kind, changed, what) => {
    copyFrom(copied);
    const onto = clipAt(1, 0, target);
    const untouched = clipAt(2, 0, target);
    const removedByKind: Record<string, string[]> = {
      pan: ['panPts'],
      fades: ['fadeOut', 'fadeInCurve'],
    };
    select(onto);
    pasteAttributes(kind);
    const expected: Record<string, unknown> = { ...untouched, id: onto.id, trackId: onto.trackId, ...changed };
    for (const key of removedByKind[kind] ?? []) delete expected[key];
    expect(onto).toEqual(expected);
    expect(messages()).toEqual([`Pasted ${what} onto 1 clip`]);

    const [from, to, other] = state.tracks;
    expect(to!.fx.reverb.on).toBe(kind === 'effects');
    expect(to!.env).toEqual(kind === 'effects' ? from!.env : undefined);
    expect([to!.volume, to!.pan]).toEqual(kind === 'mix' ? [0.4, 0.6] : [1, 0]);
    expect(other!.fx.reverb.on).toBe(false);
  });

  it('of every kind onto clips of two tracks gives each track its own copy of the effects', () => {
    copyFrom(copied);
    const a = clipAt(1, 0, target);
    const b = clipAt(2, 0, target);
    select(a, b);
    pasteAttributes();
    for (const c of [a, b]) {
      expect(c).toMatchObject({ gain: 0.5, pan: -0.5, fadeIn: 2, pitch: 5, reverse: true });
      expect(c).not.toHaveProperty('panPts');
      expect(c).not.toHaveProperty('fadeOut');
    }
    expect(messages()).toEqual(['Pasted all settings onto 2 clips']);
    const [, t1, t2] = state.tracks;
    expect(t1!.fx).toEqual(t2!.fx);
    expect(t1!.fx).not.toBe(t2!.fx);
    expect(t1!.env).not.toBe(t2!.env);
    undo();
    expect(state.clips.find((c) => c.id === a.id)!.gain).toBe(2);
  });

  it('are independent of later changes to the copied clip and track', () => {
    const source = copyFrom(copied);
    source.gain = 9;
    state.tracks[0]!.fx.reverb.mix = 1;
    const onto = clipAt(1, 0);
    select(onto);
    pasteAttributes();
    expect(onto.gain).toBe(0.5);
    expect(state.tracks[1]!.fx.reverb.mix).toBe(0.3);
  });

  it('refuse without a selection', () => {
    copyFrom(copied);
    select();
    pasteAttributes();
    expect(messages()).toEqual(['Select the clips to paste the settings onto']);
    expect(canUndo()).toBe(false);
  });

  it('are listed in menu order', () => {
    expect(PASTE_ATTRS.map((p) => p.kind)).toEqual(['all', 'volume', 'pan', 'fades', 'pitch', 'effects', 'mix']);
  });
});

describe('before anything was copied', () => {
  // The clipboard lives as long as the program: a fresh load of the modules is a fresh start.
  it('paste and paste settings say what to do first', async () => {
    vi.resetModules();
    const { paste } = await import('./clipboard');
    const { pasteAttributes } = await import('./pasteAttributes');
    const { canUndo } = await import('./editPath');
    const fixture = await import('./testing/project');
    fixture.freshProject(1);
    fixture.select(fixture.clipAt(0, 0));
    paste();
    pasteAttributes();
    expect(fixture.messages()).toEqual([
      'Nothing copied yet',
      'Copy a clip first (Ctrl+C), then select clips to paste its settings onto',
    ]);
    expect(canUndo()).toBe(false);
  });
});
