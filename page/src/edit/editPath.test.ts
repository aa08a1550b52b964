import { beforeEach, describe, expect, it, vi } from 'vitest';

import { markBeat, measureTempo, nudgeClips, redetect, setBeatmatch, setSourceBpm } from './beatMatching';
import { canRedo, canUndo, clearUndo, dropUndo, edit, pushUndo, redo, snapshot, undo, UNDO_LIMIT } from './editPath';
import { random } from './testing/random';
import { newSourceRecord } from '../audio/sourceRecord';
import { memoryFile } from '../audio/testing/audioBytes';
import { MemoryStorage } from '../audio/testing/memoryStorage';
import { editor, resetEditor } from '../model/editor';
import { onAfterEdit, type EditNews } from '../model/lifecycle';
import { showMessagesOn } from '../model/messages';
import { makeTempoMarker, makeTrack, newProjectState, replaceState, state, type Clip } from '../model/project';
import { session, setDirty } from '../model/session';
import { snapshotText } from '../model/snapshot';
import type { Source } from '../model/source';

function song(id: string, fields: Partial<Source> = {}): Source {
  const src = Object.assign(newSourceRecord(id, memoryFile(new ArrayBuffer(0), id), id, null), {
    bpm: 120,
    firstBeat: 0.25,
    ...fields,
  });
  editor.sources.set(id, src);
  return src;
}

function addClip(startBeat: number, sourceId = 'a.wav'): Clip {
  const clip: Clip = {
    id: `c${state.clips.length + 1}`,
    trackId: state.tracks[0]!.id,
    sourceId,
    startBeat,
    offset: 0,
    length: 4,
    gain: 1,
  };
  state.clips.push(clip);
  return clip;
}

const text = () => snapshotText(snapshot());

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
  clearUndo();
  setDirty(false);
  state.tracks = [makeTrack()];
});

describe('undo and redo', () => {
  it(`reach back ${UNDO_LIMIT} steps, so the first of ${UNDO_LIMIT + 1} edits stays`, () => {
    for (let i = 1; i <= UNDO_LIMIT + 1; i++) edit({ tempo: true }, () => (state.bpm = 100 + i));
    let undone = 0;
    while (canUndo()) {
      undo();
      undone++;
    }
    expect(undone).toBe(UNDO_LIMIT);
    expect(state.bpm).toBe(101);
  });

  it('lose the redo steps to a new edit', () => {
    edit({ tempo: true }, () => (state.bpm = 90));
    undo();
    expect(canRedo()).toBe(true);
    edit({ tempo: true }, () => (state.bpm = 80));
    expect(canRedo()).toBe(false);
    redo();
    expect(state.bpm).toBe(80);
  });

  it("restore a file's tempo, first beat and beat map, but not its downbeat mark", () => {
    const src = song('a.wav');
    edit({ sources: true }, () => {
      src.bpm = 128;
      src.firstBeat = 0.4;
      src.beatMap = [
        { t: 0.4, beat: 0 },
        { t: 8, beat: 16 },
      ];
      src.markA = 0.4;
    });
    undo();
    expect(src).toMatchObject({ bpm: 120, firstBeat: 0.25, beatMap: null, markA: 0.4 });
    redo();
    expect(src).toMatchObject({ bpm: 128, firstBeat: 0.4, markA: 0.4 });
    expect(src.beatMap).toHaveLength(2);
  });

  it('drop an undone clip from the selection and give new objects, so no one keeps an old one', () => {
    song('a.wav');
    const kept = addClip(0);
    const added = edit({ clips: true, selection: true }, () => {
      const clip = addClip(8);
      editor.selection.add(clip.id).add(kept.id);
      return clip;
    });
    undo();
    expect([...editor.selection]).toEqual([kept.id]);
    expect(state.clips.map((clip) => clip.id)).toEqual([kept.id]);
    expect(state.clips[0]).not.toBe(kept);
    redo();
    expect(state.clips[1]).toEqual(added);
    expect(state.clips[1]).not.toBe(added);
  });

  it('do nothing on empty stacks, and leave the project saved', () => {
    const before = text();
    undo();
    redo();
    expect(text()).toBe(before);
    expect(session.unsaved).toBe(false);
  });

  it('mark the project unsaved, also when undoing back to how it was saved', () => {
    edit({ tempo: true }, () => (state.bpm = 90));
    expect(session.unsaved).toBe(true);
    setDirty(false);
    undo();
    expect(session.unsaved).toBe(true);
  });

  it('announce what changed: an edit its own news, undo everything', () => {
    const heard: EditNews[] = [];
    const stop = onAfterEdit('redraw', (news) => heard.push(news));
    edit({ clips: true }, () => addClip(0));
    undo();
    stop();
    expect(heard[0]).toEqual({ clips: true });
    expect(heard[1]).toMatchObject({ clips: true, tracks: true, tempo: true, sources: true, selection: true });
  });
});

describe('a step that comes to nothing', () => {
  it('is removed by itself, leaving a step taken after it', () => {
    const take = pushUndo();
    edit({ tempo: true }, () => (state.bpm = 90));
    dropUndo(take);
    undo();
    expect(state.bpm).toBe(120);
    expect(canUndo()).toBe(false);
  });
});

describe('snapshots', () => {
  it('are untouched by later edits, and refuse in-place changes to the lists they share', () => {
    song('a.wav');
    const clip = addClip(0);
    clip.gainPts = [
      { r: 0, v: 1 },
      { r: 4, v: 0.5 },
    ];
    const before = snapshotText(pushUndo());
    clip.startBeat = 12;
    state.tracks[0]!.fx.echo.on = true;
    state.markers.push({ id: 'm1', beat: 3, name: 'Drop' });
    expect(() => (clip.gainPts as Array<{ r: number; v: number }>).push({ r: 8, v: 0 })).toThrow(TypeError);
    expect(text()).not.toBe(before);
    undo();
    expect(text()).toBe(before);
  });

  it('share the copies of unchanged records with the snapshot before', () => {
    for (let i = 0; i < 50; i++) addClip(i * 4);
    const first = snapshot();
    state.clips[7]!.startBeat = 1000;
    const second = snapshot();
    expect(second.clips).not.toBe(first.clips);
    expect(second.clips.filter((clip, i) => clip === first.clips[i])).toHaveLength(49);
    expect(second.tracks).toBe(first.tracks);
    expect(snapshot().clips).toBe(second.clips);
  });
});

describe('any sequence of timing edits', () => {
  it('undoes back to the exact start and redoes to the exact end', () => {
    vi.stubGlobal('localStorage', new MemoryStorage());
    const stopMessages = showMessagesOn({ toast: () => {}, status: () => {} });
    let steps = 0;
    const stopCounting = onAfterEdit('project', () => steps++);
    for (let seed = 1; seed <= 40; seed++) {
      replaceState(newProjectState());
      resetEditor();
      clearUndo();
      state.tracks = [makeTrack()];
      // Two stems of one song share their timing: an edit of one changes the other.
      const stems = '/m/Song (2 stems)';
      const songs = [
        song('a.wav', { absPath: `${stems}/drums.wav`, detectedBpm: 121, detectedFirstBeat: 0.1 }),
        song('b.wav', { absPath: `${stems}/vocals.wav`, bpm: 97.5 }),
        song('c.wav', { bpm: null }),
      ];
      addClip(0, 'a.wav');
      addClip(16, 'b.wav');
      addClip(40, 'c.wav');
      const next = random(seed);
      const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)]!;
      const select = () => {
        editor.selection.clear();
        editor.selection.add(pick(state.clips).id);
      };
      const inOneStep = (change: () => void) => () => edit({ tempo: true, sources: true, clips: true }, change);
      // The operations take their own step, or none when they refuse; the rest has no operation yet.
      const changes: Array<() => void> = [
        inOneStep(() => (state.bpm = Math.round((40 + next() * 260) * 100) / 100)),
        inOneStep(
          () =>
            (state.tempos = [
              ...state.tempos,
              makeTempoMarker(1 + Math.floor(next() * 64), 60 + next() * 100, next() < 0.5),
            ]),
        ),
        inOneStep(() => (state.tempos = state.tempos.slice(1))),
        inOneStep(() => {
          const t = next();
          pick(songs).beatMap = [
            { t, beat: 0 },
            { t: t + 1 + next(), beat: 2 },
          ];
        }),
        () => setSourceBpm(pick(songs), 20 + next() * 380),
        () => setBeatmatch(pick(songs), next() < 0.5),
        () => redetect(pick(songs)),
        () => (select(), markBeat(next() * 60)),
        () => (select(), measureTempo(next() * 60)),
        () => (select(), nudgeClips(Math.round((next() - 0.5) * 40))),
      ];
      const start = text();
      steps = 0;
      const edits = 1 + Math.floor(next() * 30);
      for (let i = 0; i < edits; i++) pick(changes)();
      const taken = steps;
      const end = text();
      for (let i = 0; i < taken; i++) undo();
      expect(text(), `seed ${seed}`).toBe(start);
      expect(canUndo(), `seed ${seed}`).toBe(false);
      for (let i = 0; i < taken; i++) redo();
      expect(text(), `seed ${seed}`).toBe(end);
    }
    stopCounting();
    stopMessages();
    vi.unstubAllGlobals();
  });
});
