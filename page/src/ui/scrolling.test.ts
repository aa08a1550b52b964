import { beforeEach, describe, expect, it } from 'vitest';

import { editor, resetEditor } from '../model/editor';
import { xToBeat } from '../model/geometry';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';
import { gridLines, LANE_GRID_PX } from './gridLines';
import { hScrollExtent, maxScrollY, settleView, updateScrollExtent, vScrollExtent } from './scrolling';
import { setZoom } from './zoom';

beforeEach(() => {
  replaceState(newProjectState());
  resetEditor();
});

/** A clip of a file the editor does not know: it plays `secs` at its own speed. */
function clipUntil(endBeat: number) {
  const track = makeTrack();
  state.tracks.push(track);
  state.clips.push({
    id: 'c1',
    trackId: track.id,
    sourceId: 'x.wav',
    startBeat: 0,
    offset: 0,
    length: endBeat / 2,
    gain: 1,
  });
}

describe('scroll extent', () => {
  it('reaches 64 beats past the last clip, the view past the scroll, and twice the view', () => {
    expect(hScrollExtent(1000)).toBe(2000);
    clipUntil(100);
    expect(hScrollExtent(1000)).toBe(164 * 24);
    editor.scrollX = 5000;
    expect(hScrollExtent(1000)).toBe(6000);
    editor.pxPerBeat = 1.5;
    editor.scrollX = 0;
    expect(hScrollExtent(300)).toBe(600);
  });

  it('scrolls down to 120 px below the last track, never when everything fits', () => {
    state.tracks = [makeTrack(), { ...makeTrack(), height: 60 }, makeTrack()];
    const cases: Array<[H: number, extent: number, max: number]> = [
      [300, 388, 88],
      [388, 388, 0],
      [600, 600, 0],
    ];
    for (const [H, extent, max] of cases) {
      expect(vScrollExtent(H), `view ${H}`).toBe(extent);
      expect(maxScrollY(H), `view ${H}`).toBe(max);
    }
    // Without the lanes on screen (no size yet), scrollY still stops at the extent.
    editor.scrollY = 1000;
    updateScrollExtent();
    expect(editor.scrollY).toBe(388);
  });
});

describe('zoom', () => {
  it('keeps the beat under the anchor where it was, within 1.5 … 600 px per beat', () => {
    const cases: Array<[ppb: number, anchor: number, scroll: number, wantPpb: number]> = [
      [48, 300, 240, 48],
      [10, 300, 2400, 10],
      [1000, 50, 0, 600],
      [1, 500, 24000, 1.5],
    ];
    for (const [ppb, anchor, scroll, wantPpb] of cases) {
      editor.pxPerBeat = 24;
      editor.scrollX = scroll;
      const beat = xToBeat(anchor);
      setZoom(ppb, anchor);
      expect(editor.pxPerBeat).toBe(wantPpb);
      expect(xToBeat(anchor), `${ppb} at ${anchor}`).toBeCloseTo(beat, 9);
    }
  });

  it('never scrolls before beat 0 to keep the anchor', () => {
    editor.scrollX = 0;
    setZoom(12, 300);
    expect(editor.scrollX).toBe(0);
  });
});

describe('view values from outside', () => {
  it('are brought into range before the grid is drawn, so its loop always ends', () => {
    const cases: Array<[ppb: number, scrollX: number, wantPpb: number]> = [
      [-1, 0, 1.5],
      [1e-9, 0, 1.5],
      [0, -50, 1.5],
      [Number.NaN, Number.NaN, 24],
      [Infinity, Infinity, 24],
      [1e9, 10, 600],
    ];
    for (const [ppb, scrollX, wantPpb] of cases) {
      editor.pxPerBeat = ppb;
      editor.scrollX = scrollX;
      settleView();
      expect(editor.pxPerBeat, `zoom ${ppb}`).toBe(wantPpb);
      expect(editor.scrollX, `scroll ${scrollX}`).toBeGreaterThanOrEqual(0);
      expect(gridLines(1920, LANE_GRID_PX).beats.length).toBeLessThanOrEqual(1920 / LANE_GRID_PX + 2);
    }
  });
});
