import { describe, expect, it } from 'vitest';

import { applyLoopInfo, readLoopInfo, type LoopInfo } from './loopInfo';
import { newSourceRecord } from './sourceRecord';
import { acidChunk, aiffFile, bascChunk, memoryFile, riffWave } from './testing/audioBytes';

const fmt: readonly [string, Uint8Array] = ['fmt ', new Uint8Array(16)];
const blank = new ArrayBuffer(64);

function freshSource(name = 'loop.wav') {
  return newSourceRecord(name, memoryFile(blank, name), name, null);
}

describe('readLoopInfo', () => {
  it.each<[string, ArrayBuffer, LoopInfo | null]>([
    [
      'an ACID one-shot (flag bit 0)',
      riffWave([fmt, acidChunk({ flags: 0x1, beats: 4, tempo: 120 })]),
      { kind: 'ACID one-shot', oneShot: true },
    ],
    [
      'an ACID loop with beats and tempo',
      riffWave([fmt, acidChunk({ flags: 0x2, beats: 4, tempo: 100 })]),
      { kind: 'ACID loop', beats: 4, bpm: 100 },
    ],
    [
      'an ACID loop with only beats',
      riffWave([acidChunk({ beats: 8, tempo: 900 })]),
      { kind: 'ACID loop', beats: 8, bpm: null },
    ],
    [
      'an ACID loop with only a tempo',
      riffWave([acidChunk({ tempo: 87.5 })]),
      { kind: 'ACID loop', beats: null, bpm: 87.5 },
    ],
    ['an "acid" chunk saying nothing', riffWave([acidChunk({ tempo: 10 })]), null],
    [
      'an "acid" chunk after an odd-sized one',
      riffWave([['LIST', Uint8Array.of(1, 2, 3)], acidChunk({ beats: 2 })]),
      { kind: 'ACID loop', beats: 2, bpm: null },
    ],
    ['an "acid" chunk shorter than 24 bytes', riffWave([['acid', new Uint8Array(20)]]), null],
    [
      'an Apple Loop',
      aiffFile({ channels: [new Float32Array(4)], rate: 44100, extra: [bascChunk(16)] }),
      { kind: 'Apple Loop', beats: 16 },
    ],
    [
      'an AIFF "basc" chunk of 0 beats',
      aiffFile({ channels: [new Float32Array(4)], rate: 44100, extra: [bascChunk(0)] }),
      null,
    ],
  ])('finds %s', (_, bytes, info) => {
    expect(readLoopInfo(bytes, 'untitled.wav')).toEqual(info);
  });

  it.each<[string, number | null]>([
    ['Drums 128 BPM.wav', 128],
    ['drums-128bpm.wav', 128],
    ['Kick_92.5bpm.aif', 92.5],
    ['120 - bpm groove.wav', 120],
    ['Track 1280 bpm.wav', null],
    ['Beat 45 BPM.wav', null],
    ['Beat 201 BPM.wav', null],
    ['v1.128 BPM.wav', null],
    ['128 BPMs.wav', null],
    ['Song.wav', null],
  ])('reads the tempo in the name %s', (name, bpm) => {
    const info = readLoopInfo(blank, name);
    expect(info).toEqual(bpm === null ? null : { kind: 'loop (tempo from its name)', bpm, nameOnly: true });
  });

  it('falls through to the name when a chunk claims more bytes than the file has', () => {
    const bytes = riffWave([fmt, acidChunk({ beats: 4 })]);
    // Cut inside the "acid" data.
    const damaged = bytes.slice(0, bytes.byteLength - 10);
    expect(readLoopInfo(damaged, 'x.wav')).toBeNull();
    expect(readLoopInfo(damaged, 'Loop 90 BPM.wav')).toMatchObject({ bpm: 90, nameOnly: true });
  });
});

describe('applyLoopInfo', () => {
  it('makes a one-shot play at its own speed, never measured', () => {
    const src = freshSource();
    expect(applyLoopInfo(src, { kind: 'ACID one-shot', oneShot: true }, 0.4)).toBe(true);
    expect(src).toMatchObject({ loopKind: 'ACID one-shot', beatmatch: false, detectedBpm: 0, bpm: null });
  });

  it('takes the tempo that makes the file whole beats over the stored one: 4 beats in 2.0 s is 120', () => {
    const src = freshSource();
    expect(applyLoopInfo(src, { kind: 'ACID loop', beats: 4, bpm: 100 }, 2.0)).toBe(true);
    expect(src).toMatchObject({
      loopKind: 'ACID loop',
      bpm: 120,
      detectedBpm: 120,
      detectedFirstBeat: 0,
      firstBeat: 0,
    });
  });

  it('rounds to 3 decimals and keeps a tempo already set', () => {
    const src = freshSource();
    src.bpm = 99;
    expect(applyLoopInfo(src, { kind: 'Apple Loop', beats: 7 }, 3.3)).toBe(true);
    expect(src.detectedBpm).toBe(127.273);
    expect(src.bpm).toBe(99);
  });

  it('trusts a tempo in the name only for files up to 60 s', () => {
    const info: LoopInfo = { kind: 'loop (tempo from its name)', bpm: 128, nameOnly: true };
    const kick = freshSource('Kick 128 BPM.wav');
    expect(applyLoopInfo(kick, info, 2)).toBe(true);
    expect(kick).toMatchObject({ bpm: 128, firstBeat: 0, detectedBpm: 128 });
    const song = freshSource('Song 128 BPM.mp3');
    expect(applyLoopInfo(song, info, 240)).toBe(false);
    expect(song).toMatchObject({ bpm: null, detectedBpm: null });
    expect(song.loopKind).toBeUndefined();
  });

  it('refuses no information and tempos outside 20–400', () => {
    expect(applyLoopInfo(freshSource(), null, 2)).toBe(false);
    expect(applyLoopInfo(freshSource(), { kind: 'ACID loop', beats: 1, bpm: null }, 10)).toBe(false);
    expect(applyLoopInfo(freshSource(), { kind: 'ACID loop', beats: null, bpm: null }, 10)).toBe(false);
    expect(applyLoopInfo(freshSource(), { kind: 'ACID loop', beats: 16, bpm: null }, 2)).toBe(false);
  });
});
