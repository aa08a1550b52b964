// The large project of the measurements: 50 tracks with automation, 2000 clips with gain lines,
// 200 beat-matched songs (not decoded), 40 tempo markers (every fourth a ramp).

import { newSourceRecord } from '../../audio/sourceRecord';
import { memoryFile } from '../../audio/testing/audioBytes';
import { editor } from '../../model/editor';
import { makeTempoMarker, makeTrack, state } from '../../model/project';

export const TRACKS = 50;
export const CLIPS = 2000;
export const SONGS = 200;

export function buildLargeProject(): void {
  state.tracks = Array.from({ length: TRACKS }, () => {
    const track = makeTrack();
    track.env = { volume: Array.from({ length: 16 }, (_, i) => ({ beat: i * 8, v: 0.5 + (i % 3) / 4 })) };
    return track;
  });
  for (let i = 0; i < SONGS; i++) {
    const id = `Music/song ${i}.mp3`;
    const src = newSourceRecord(id, memoryFile(new ArrayBuffer(0), `song ${i}.mp3`), `song ${i}.mp3`, 'Music');
    editor.sources.set(id, Object.assign(src, { bpm: 90 + (i % 60), firstBeat: 0.1, beatMap: null, duration: 240 }));
  }
  state.clips = Array.from({ length: CLIPS }, (_, i) => ({
    id: `c${i}`,
    trackId: state.tracks[i % TRACKS]!.id,
    sourceId: `Music/song ${i % SONGS}.mp3`,
    startBeat: 4 * i,
    offset: 1.5,
    length: 30,
    gain: 1,
    gainPts: [
      { r: 0, v: 1 },
      { r: 8, v: 0.5 },
    ],
    fadeIn: 1,
  }));
  state.tempos = Array.from({ length: 40 }, (_, i) => makeTempoMarker(64 * (i + 1), 100 + i, i % 4 === 0));
}
