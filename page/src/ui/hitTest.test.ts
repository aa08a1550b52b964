import { beforeEach, describe, expect, it } from 'vitest';

import { clipAt, freshProject } from '../edit/testing/project';
import { editor } from '../model/editor';
import { makeTrack, state } from '../model/project';
import { envHit, hitTest, laneEdgeAt } from './hitTest';

// 24 px a beat at 120 BPM, the file at its own speed: 1/48 s a pixel. Lane 0 spans y 0 … 104;
// its clips' header strips end at y 19 and the gain line of a clip at 0 dB lies at y 40.25.
beforeEach(() => {
  freshProject(2);
});

/** A clip `w` px wide at x 48 on the first lane. */
const clipOf = (w: number) => clipAt(0, 2, { offset: 0, length: w / 48 });

describe('hitTest', () => {
  it('finds fade handles only past 16 px and trim zones only past 21 px', () => {
    const cases: Array<[w: number, dx: number, y: number, zone: string]> = [
      [16, 1, 8, 'body'],
      [16, 2, 70, 'body'],
      [20, 1, 8, 'fadein'],
      [20, 19, 8, 'fadeout'],
      [20, 2, 70, 'body'],
      [20, 18, 70, 'body'],
      [22, 2, 70, 'left'],
      [22, 20, 70, 'right'],
      [22, 11, 70, 'body'],
    ];
    for (const [w, dx, y, zone] of cases) {
      freshProject(1);
      clipOf(w);
      expect(hitTest(48 + dx, y)?.zone, `${w} px at +${dx}, ${y}`).toBe(zone);
    }
  });

  it('tells the line and its points apart, and the top clip wins', () => {
    const under = clipAt(0, 0, { offset: 0, length: 8 });
    const top = clipAt(0, 2, { offset: 0, length: 2, gainPts: [{ r: 1, v: 1 }] });
    // The point at beat 3 (x 72) on the 0 dB line.
    expect(hitTest(72 + 4, 40 + 4)).toMatchObject({ clip: top, zone: 'gainpt', pt: top.gainPts![0] });
    expect(hitTest(90, 42)).toMatchObject({ clip: top, zone: 'gain', pt: null });
    expect(hitTest(90, 46)?.zone).toBe('body');
    expect(hitTest(20, 70)).toMatchObject({ clip: under, zone: 'body' });
    expect(hitTest(20, 70)!.beat).toBeCloseTo(20 / 24);
    editor.clipPanView = true;
    // Pan 0 lies in the middle of the waveform area (21 + 77 / 2).
    expect(hitTest(90, 59)?.zone).toBe('pan');
  });

  it('looks only at the track under the mouse, and finds nothing below the last track', () => {
    clipAt(1, 0);
    expect(hitTest(20, 70)).toBeNull();
    expect(hitTest(20, 104 + 70)?.zone).toBe('body');
    expect(hitTest(20, 2 * 104 + 70)).toBeNull();
  });
});

describe('laneEdgeAt', () => {
  it('finds a track bottom within 3 px, the own height of a track counted', () => {
    state.tracks[0]!.height = 60;
    expect([56, 57, 60, 63, 64, 60 + 104, 60 + 104 + 3].map(laneEdgeAt)).toEqual([-1, 0, 0, 0, -1, 1, 1]);
  });
});

describe('envHit', () => {
  it('finds a shown line and its points, on the track under the mouse only', () => {
    const t = state.tracks[0]!;
    t.envShow = 'pan';
    t.env = { pan: [{ beat: 4, v: 1 }] };
    // The automation lane: y 8 … 94; pan 1 at its top.
    expect(envHit(96 + 5, 8 + 5)).toMatchObject({ track: t, index: 0, param: 'pan', point: t.env.pan![0] });
    expect(envHit(300, 8 + 5)).toMatchObject({ point: null });
    expect(envHit(300, 30)).toBeNull();
    state.tracks.push(makeTrack());
    expect(envHit(300, 104 + 8)).toBeNull();
  });
});
