// Random sequences of the editing operations, as a person might run them one after another:
// each change is one undo step that gives back exactly what was there, the whole sequence undoes
// to the start and redoes to the end, and no operation leaves the arrangement broken.

import { describe, expect, it } from 'vitest';

import { copySelection, cutSelection, deleteSelection, paste } from './clipboard';
import { canUndo, redo, snapshot, undo } from './editPath';
import { groupSelection, ungroupSelection } from './groups';
import { pasteAttributes, PASTE_ATTRS } from './pasteAttributes';
import { setClipPitch, toggleReverse } from './pitchAndReverse';
import { addSourceClip } from './placeClip';
import { duplicateSelection, repeatSelection } from './repeat';
import { selectAll, selectTrack } from './select';
import { splitAndSelectLeft, splitAtPlayhead } from './split';
import { setBpm } from './tempo';
import { clipAt, freshProject, messages, song, statuses } from './testing/project';
import { random } from './testing/random';
import { startTrackMove } from './trackMove';
import { deleteTrack, duplicateTrack } from './tracks';
import { makeTransition } from './transition';
import { clipLenBeats } from '../model/clipTiming';
import { editor } from '../model/editor';
import { makeTempoMarker, state } from '../model/project';
import { session, setDirty } from '../model/session';
import { snapshotText } from '../model/snapshot';

const text = () => snapshotText(snapshot());

/** What is wrong with the arrangement: clips of broken lengths, groups of one, stray ids. */
function faults(): string[] {
  const found: string[] = [];
  const clipIds = new Set(state.clips.map((c) => c.id));
  const trackIds = new Set(state.tracks.map((t) => t.id));
  const groupSizes = new Map<string, number>();
  if (clipIds.size !== state.clips.length) found.push('two clips share an id');
  for (const c of state.clips) {
    const beats = clipLenBeats(c);
    if (!(Number.isFinite(c.length) && c.length >= 0)) found.push(`${c.id} is ${c.length} s long`);
    if (!(Number.isFinite(beats) && beats >= 0)) found.push(`${c.id} is ${beats} beats long`);
    if (!(Number.isFinite(c.startBeat) && c.startBeat >= 0)) found.push(`${c.id} starts at ${c.startBeat}`);
    if (!Number.isFinite(c.offset)) found.push(`${c.id} is at ${c.offset} s of its file`);
    if (!trackIds.has(c.trackId)) found.push(`${c.id} is on no track`);
    if (c.group !== undefined) groupSizes.set(c.group, (groupSizes.get(c.group) ?? 0) + 1);
  }
  for (const [group, size] of groupSizes) if (size < 2) found.push(`${group} groups ${size} clip`);
  for (const id of editor.selection) if (!clipIds.has(id)) found.push(`the selection names ${id}`);
  return found;
}

function project(): void {
  freshProject(3);
  state.tempos = [makeTempoMarker(16, 100, true), makeTempoMarker(40, 132)];
  song('plain.wav', {}, 20);
  song('steady.mp3', { bpm: 96, firstBeat: 0.3 }, 30);
  song('drifting.flac', {
    bpm: 120,
    beatMap: [
      { t: 0.1, beat: 0 },
      { t: 8, beat: 16 },
      { t: 14, beat: 29 },
    ],
  });
  clipAt(
    0,
    0,
    {
      length: 6,
      gainPts: [
        { r: 0, v: 1 },
        { r: 6, v: 0.2 },
      ],
    },
    'plain.wav',
  );
  clipAt(1, 4, { offset: 0.3, length: 8, group: 'g1' }, 'steady.mp3');
  clipAt(2, 4, { offset: 2, length: 5, group: 'g1', reverse: true }, 'drifting.flac');
  // A later song with an earlier clip in its group: a transition moves that one before beat 0.
  clipAt(0, 80, { length: 10, group: 'g2' }, 'steady.mp3');
  clipAt(2, 20, { length: 10, group: 'g2' }, 'drifting.flac');
}

describe('any sequence of editing operations', () => {
  const seeds = Array.from({ length: 60 }, (_, i) => i + 1);
  it.each(seeds)(
    '(seed %i) undoes step by step and all at once to the exact start, redoes to the exact end, and breaks nothing',
    async (seed) => {
      {
        project();
        const next = random(seed);
        const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)]!;
        const beat = () => Math.round(next() * 64 * 4) / 4;
        const growing = () => state.clips.length < 120;
        const operations: Array<[string, () => unknown]> = [
          ['select some', () => (editor.selection = new Set(state.clips.filter(() => next() < 0.4).map((c) => c.id)))],
          ['select all', selectAll],
          [
            'select two songs',
            () => {
              const a = pick(state.clips);
              const b = a && pick(state.clips.filter((c) => c.sourceId !== a.sourceId));
              editor.selection = new Set(b ? [a.id, b.id] : []);
            },
          ],
          ['select a track', () => state.tracks.length && selectTrack(pick(state.tracks), next() < 0.5)],
          ['move the playhead', () => (editor.playhead = beat())],
          ['focus a track', () => (editor.focusTrackId = pick([null, ...state.tracks.map((t) => t.id)]))],
          ['duplicate a track', () => growing() && state.tracks.length && duplicateTrack(pick(state.tracks))],
          ['delete a track', () => state.tracks.length > 1 && deleteTrack(pick(state.tracks))],
          [
            'move a track',
            () => {
              if (!state.tracks.length) return;
              const drag = startTrackMove(pick(state.tracks), next() * 300);
              drag.move(next() * 400);
              drag.release();
            },
          ],
          ['group', groupSelection],
          ['ungroup', ungroupSelection],
          ['pitch', () => setClipPitch(Math.round(next() * 28 - 14))],
          ['reverse', toggleReverse],
          ['transition', () => makeTransition(pick([4, 8, 16, 32]))],
          ['split a clip', () => state.clips.length && splitAndSelectLeft(pick(state.clips), beat())],
          ['split at the playhead', splitAtPlayhead],
          ['copy', copySelection],
          ['cut', cutSelection],
          ['delete', deleteSelection],
          ['paste', () => growing() && paste()],
          ['paste settings', () => pasteAttributes(pick(PASTE_ATTRS).kind)],
          ['duplicate', () => growing() && duplicateSelection()],
          ['repeat', () => growing() && repeatSelection(pick([2, 3, 4]))],
          ['place a file', () => addSourceClip(pick([...editor.sources.values()]), beat(), Math.floor(next() * 4))],
          ['tempo', () => setBpm(30 + next() * 290, true, beat())],
        ];

        const start = text();
        let steps = 0;
        const done: string[] = [];
        for (let i = 0; i < 40; i++) {
          const [name, operation] = pick(operations);
          done.push(name);
          const where = `seed ${seed}: ${done.join(', ')}`;
          setDirty(false);
          const before = text();
          await operation();
          const after = text();
          expect(faults(), where).toEqual([]);
          if (session.unsaved) {
            steps++;
            undo();
            expect(text(), `${where}, undone`).toBe(before);
            redo();
            expect(text(), `${where}, redone`).toBe(after);
            expect(faults(), `${where}, redone`).toEqual([]);
          } else expect(after, where).toBe(before);
          messages();
          statuses();
        }
        const end = text();
        for (let i = 0; i < steps; i++) undo();
        expect(text(), `seed ${seed}`).toBe(start);
        expect(canUndo(), `seed ${seed}`).toBe(false);
        for (let i = 0; i < steps; i++) redo();
        expect(text(), `seed ${seed}`).toBe(end);
      }
    },
  );
});
