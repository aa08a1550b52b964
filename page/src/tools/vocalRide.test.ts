import { beforeEach, describe, expect, it } from 'vitest';

import { gainPointsOf, rideCorrections, simplify, smooth, vocalRide, windowLevels } from './vocalRide';
import { PlanarAudio } from '../audio/decodedAudio';
import { undo, undoDepth } from '../edit/editPath';
import { clipAt, freshProject, messages, select, song } from '../edit/testing/project';
import { ptsValueAt } from '../model/pointLists';
import { state } from '../model/project';

const RATE = 8000;

/** A mono file of `parts`: each [seconds, amplitude] of a 220 Hz tone, one after the other. */
function tones(...parts: Array<[number, number]>): PlanarAudio {
  const frames = parts.reduce((n, [sec]) => n + Math.round(sec * RATE), 0);
  const x = new Float32Array(frames);
  let at = 0;
  for (const [sec, amp] of parts) {
    const n = Math.round(sec * RATE);
    for (let i = 0; i < n; i++) x[at + i] = amp * Math.sin((2 * Math.PI * 220 * (at + i)) / RATE);
    at += n;
  }
  return new PlanarAudio([x], RATE);
}

/** A clip of the whole of `audio` (null: a file that cannot be decoded) at beat 0 of track 0. */
function vocal(id: string, audio: PlanarAudio | null, duration = audio?.duration ?? 1) {
  song(id, { buffer: audio, duration });
  return clipAt(0, 0, { offset: 0, length: duration }, id);
}

beforeEach(() => {
  freshProject(1);
});

describe('the ridden line', () => {
  it('counts windows in samples: 0.15 s is three windows at every rate whose window is whole', () => {
    for (const rate of [8000, 44100, 48000]) {
      const audio = new PlanarAudio([new Float32Array(rate)], rate);
      expect(windowLevels(audio, 0.3, 0.45)).toHaveLength(3);
    }
  });

  it('measures a mono file as its channel twice: the average of both channels', () => {
    const mono = tones([1, 0.5]);
    const x = mono.getChannelData(0);
    const twice = windowLevels(new PlanarAudio([x, x], RATE), 0, 1);
    const oneSide = windowLevels(new PlanarAudio([x, new Float32Array(x.length)], RATE), 0, 1);
    expect(windowLevels(mono, 0, 1)).toEqual(twice);
    expect(twice[3]! - oneSide[3]!).toBeCloseTo(20 * Math.log10(2), 4);
  });

  it.each([
    ['target is the 3rd of 4 sung levels', [-10, -20, -30, -40], 100, [-10, 0, 10, 20]],
    ['gaps 35 dB down are left alone', [-10, -20, -30, -40, -50], 100, [-10, 0, 10, 20, 0]],
    ['within the range', [-10, -20, -30, -40], 3, [-3, 0, 3, 3]],
    ['three sung windows are too few', [-10, -12, -14, -60], 9, null],
  ])('corrections: %s', (_, levels, range, wanted) => {
    expect(rideCorrections(levels, range)).toEqual(wanted);
  });

  it('smooths over a window and up to six each side', () => {
    const spike = Array.from({ length: 30 }, (_, i) => (i === 15 ? 13 : 0));
    expect(smooth(spike)).toEqual(spike.map((_, i) => (i >= 9 && i <= 21 ? 1 : 0)));
    expect(smooth([13, 0, 0, 0, 0, 0, 0, 0, 0])[0]).toBeCloseTo(13 / 7, 12);
  });

  it.each([
    [0.4, [0, 4]],
    [0.6, [0, 2, 4]],
    [-0.6, [0, 2, 4]],
  ])('simplifies at 0.5 dB: a point %s dB off the straight line', (off, kept) => {
    const line = [0, 1, 2, 3, 4].map((t) => ({ t, db: t === 2 ? off : t / 4 }));
    line[2] = { t: 2, db: 0.5 + off };
    expect(simplify(line).map((p) => p.t)).toEqual(kept);
  });

  it('places points where a clip of another tempo plays their seconds', () => {
    song('loop.wav', { bpm: 100, firstBeat: 0 });
    const clip = clipAt(0, 8, { offset: 1.2 }, 'loop.wav');
    const points = gainPointsOf(clip, [
      { t: 1.2, db: 0 },
      { t: 3, db: -6 },
    ]);
    // 1.8 s of a 100 BPM file is 3 of its beats, whatever the project's 120 BPM makes of seconds.
    expect(points.map((p) => +p.r.toFixed(9))).toEqual([0, 3]);
    expect(points[1]!.v).toBeCloseTo(0.501187, 6);
  });
});

describe('vocalRide', () => {
  it('leaves a hum 40 dB under the singing where it is, and rides the phrases', async () => {
    // 4 s of hum, a loud, a middle and a quiet phrase, 4 s of hum: windows 80 … 219 are sung.
    const audio = tones([4, 0.005], [2, 0.5], [3, 0.25], [2, 0.1], [4, 0.005]);
    const corrections = smooth(rideCorrections(windowLevels(audio, 0, 15), 6)!);
    const farFromSinging = [...corrections.slice(0, 80 - 6), ...corrections.slice(220 + 6)];
    expect(farFromSinging.every((v) => v === 0)).toBe(true);

    const clip = vocal('voice.wav', audio);
    select(clip);
    await vocalRide(6);
    const pts = clip.gainPts!;
    expect(pts.length).toBeGreaterThan(2);
    const dbAt = (sec: number) => 20 * Math.log10(ptsValueAt(pts, sec * 2, 1));
    for (const sec of [0.5, 2, 3.5, 11.6, 13, 14.5]) expect(Math.abs(dbAt(sec))).toBeLessThanOrEqual(0.5);
    // Toward the middle phrase: the loud one is brought down, the quiet one up.
    expect(dbAt(5)).toBeLessThan(-4);
    expect(Math.abs(dbAt(7.5))).toBeLessThan(0.5);
    expect(dbAt(10)).toBeGreaterThan(4);
    expect(messages()).toEqual([
      `Vocal rider: ${pts.length} gain points written (up to ±6 dB). Edit them like any gain points.`,
    ]);
    expect(undoDepth()).toBe(1);
    undo();
    expect(state.clips[0]!.gainPts).toBeUndefined();
  });

  it.each([
    ['0.15 s (three windows)', tones([0.15, 0.5])],
    ['three sung windows', tones([0.15, 0.5], [1, 0.0001])],
  ])('skips a clip of %s, saying 0 points, in one undo step', async (_, audio) => {
    const clip = vocal('short.wav', audio);
    select(clip);
    await vocalRide(3);
    expect(clip.gainPts).toBeUndefined();
    expect(messages()).toEqual(['Vocal rider: 0 gain points written (up to ±3 dB). Edit them like any gain points.']);
    expect(undoDepth()).toBe(1);
  });

  it('skips a clip that cannot be decoded and writes the others', async () => {
    const broken = vocal('gone.wav', null, 10);
    const good = vocal('voice.wav', tones([1, 0.5], [1, 0.1], [1, 0.5]));
    select(broken, good);
    await vocalRide(9);
    expect(broken.gainPts).toBeUndefined();
    expect(good.gainPts!.length).toBeGreaterThan(1);
    expect(messages()).toEqual([
      `Vocal rider: ${good.gainPts!.length} gain points written (up to ±9 dB). Edit them like any gain points.`,
    ]);
  });

  it('removes the lines with range 0, as one undo step even when there were none', async () => {
    const ridden = clipAt(0, 0, { gainPts: [{ r: 0, v: 0.5 }] });
    const flat = clipAt(0, 16);
    select(ridden, flat);
    await vocalRide(0);
    expect([ridden.gainPts, flat.gainPts, undoDepth()]).toEqual([undefined, undefined, 1]);
    expect(messages()).toEqual(['Rider removed — the gain line is flat again']);
  });

  it('asks for a clip when none is selected, and changes nothing', async () => {
    await vocalRide(6);
    expect([messages(), undoDepth()]).toEqual([['Select the vocal clip(s) to ride'], 0]);
  });
});
