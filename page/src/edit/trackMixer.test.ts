import { describe, expect, it } from 'vitest';

import { freshProject } from './testing/project';
import { movePan, pressVolume, renameTrack, toggleMute } from './trackMixer';
import { undoDepth } from './editPath';
import { editor } from '../model/editor';
import type { Track } from '../model/project';

const db = (t: Track) => (t.volume > 0 ? Math.round(200 * Math.log10(t.volume)) / 10 : -Infinity);
const gain = (d: number) => (d === -Infinity ? 0 : 10 ** (d / 20));

describe('a volume gesture on one of several selected tracks', () => {
  it.each([
    // levels at the press (pressed track first), slider dB → levels after the move
    { name: 'moves the others by as many dB', from: [-6, -3, -12], to: 0, after: [0, -3, -6] },
    { name: 'never takes another above +12 dB', from: [-6, -3, 6], to: 6, after: [6, -3, 12] },
    { name: 'leaves a silent track silent', from: [-6, -3, -Infinity], to: 0, after: [0, -3, -Infinity] },
    { name: 'moves none when the pressed track was silent', from: [-Infinity, -3, -12], to: -6, after: [-6, -3, -12] },
    { name: 'makes a level at the bottom silence', from: [-6, -3, -12], to: -61, after: [-Infinity, -3, -Infinity] },
  ])('$name', ({ from, to, after }) => {
    const tracks = freshProject(3) as [Track, Track, Track];
    tracks.forEach((t, i) => (t.volume = gain(from[i]!)));
    // Tracks 1 and 3 are selected; track 2 is not.
    editor.trackSel = new Set([tracks[0].id, tracks[2].id]);
    const move = pressVolume(tracks[0]);
    // Each move is reckoned from the press, so a move past the end and back loses nothing.
    move(12);
    move(to);
    expect(tracks.map(db)).toEqual(after);
  });
});

describe('mute and pan', () => {
  it('mutes every selected track whatever its own state, without an undo step', () => {
    const [a, b, c] = freshProject(3) as [Track, Track, Track];
    c.mute = true;
    editor.trackSel = new Set([a.id, c.id]);
    toggleMute(a);
    expect([a, b, c].map((t) => t.mute)).toEqual([true, false, true]);
    toggleMute(b);
    expect([a, b, c].map((t) => t.mute)).toEqual([true, true, true]);
    expect(undoDepth()).toBe(0);
  });

  it('holds a dragged pan in the centre within 0.03, but not a step by keys', () => {
    const [t] = freshProject(1) as [Track];
    const cases: Array<[number, boolean, number]> = [
      [0.02, true, 0],
      [-0.029, true, 0],
      [0.03, true, 0.03],
      [0.01, false, 0.01],
    ];
    for (const [pan, dragged, stored] of cases) {
      movePan(t, pan, dragged);
      expect(t.pan).toBe(stored);
    }
  });

  it('renames with one undo step; an empty or unchanged name takes none', () => {
    const [t] = freshProject(1) as [Track];
    renameTrack(t, '  ');
    renameTrack(t, t.name);
    expect(undoDepth()).toBe(0);
    renameTrack(t, ' Vocals ');
    expect([t.name, undoDepth()]).toEqual(['Vocals', 1]);
  });
});
