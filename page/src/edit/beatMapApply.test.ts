import { beforeEach, describe, expect, it, vi } from 'vitest';

import { applyBeatMap, otherSongsPlaced } from './beatMapApply';
import { snapshot, undo } from './editPath';
import { clipAt, freshProject, messages, song } from './testing/project';
import { MemoryStorage } from '../audio/testing/memoryStorage';
import { editor } from '../model/editor';
import { state } from '../model/project';
import { srcBeatAt } from '../model/sourceTiming';
import { snapshotText } from '../model/snapshot';

const STEMS = '/music/Song (4 stems)';
// A song that drifts from 120 to about 123 BPM, its downbeat at 0.5 s.
const drifting = [
  { t: 0.5, beat: 0 },
  { t: 2.5, beat: 4 },
  { t: 4.45, beat: 8 },
  { t: 6.400004, beat: 12 },
];

beforeEach(() => {
  vi.stubGlobal('localStorage', new MemoryStorage());
  freshProject(3);
});

function stems() {
  const fields = { bpm: 118, firstBeat: 0.1, stemOf: STEMS };
  return ['drums', 'bass', 'vocals'].map((name) => song(`${STEMS}/${name}.wav`, { ...fields }));
}

describe('applying a beat map', () => {
  it('maps every stem, lines their clips up within half a bar, and one undo restores all', () => {
    const [drums, bass, vocals] = stems();
    const clips = [
      clipAt(0, 3, { offset: 0 }, drums!.id),
      clipAt(1, 9.3, { offset: 2 }, bass!.id),
      clipAt(2, 0.2, { offset: 0.35 }, vocals!.id),
      clipAt(2, 20, { offset: 0 }, 'other.wav'),
    ];
    const before = snapshotText(snapshot());
    const starts = clips.map((c) => c.startBeat);

    expect(applyBeatMap(drums!, drifting, { lineUp: true, projectTempo: false })).toBe(true);

    const map = [...drifting.slice(0, 3), { t: 6.4, beat: 12 }];
    for (const stem of [drums, bass, vocals]) {
      expect(stem).toMatchObject({ beatMap: map, bpm: 122.034, firstBeat: 0.5, beatmatch: true });
    }
    clips.slice(0, 3).forEach((c, i) => {
      const beatOfFile = c.startBeat - srcBeatAt(drums!, c.offset);
      expect(Math.abs(c.startBeat - starts[i]!)).toBeLessThanOrEqual(i === 2 ? 4 : 2);
      expect(((beatOfFile % 4) + 4) % 4).toBeCloseTo(0, 9);
    });
    // Another song's clip stays; the clip that would start before beat 0 moved a bar later instead.
    expect(clips[3]!.startBeat).toBe(20);
    expect(clips[2]!.startBeat).toBeCloseTo(3.7, 9);
    expect(messages()).toEqual(["Beat map applied — 3 bars follow the song's drift"]);

    undo();
    expect(snapshotText(snapshot())).toBe(before);
  });

  it.each([
    ['the song’s tempo after its first anchor', 121.5, 121.5],
    ['clamped to 300', 320, 300],
    ['clamped to 40', 30, 40],
  ])('sets the project tempo to %s', (_, bpm, project) => {
    const src = song('song.wav');
    clipAt(0, 0, { offset: 0 });
    const anchors = [
      { t: 0.5, beat: 0 },
      { t: 0.5 + (60 * 32) / bpm, beat: 32 },
    ];
    expect(otherSongsPlaced(src)).toBe(false);
    applyBeatMap(src, anchors, { lineUp: false, projectTempo: true });
    expect(state.bpm).toBe(project);
    expect(messages()).toEqual([`Beat map applied — ${bpm} BPM`]);
  });

  it('does nothing with fewer than two anchors', () => {
    const src = song('song.wav', { bpm: 100 });
    const before = snapshotText(snapshot());
    expect(applyBeatMap(src, [{ t: 1, beat: 0 }], { lineUp: true, projectTempo: true })).toBe(false);
    expect(snapshotText(snapshot())).toBe(before);
    expect(editor.sources.get('song.wav')?.beatMap).toBeNull();
  });
});
