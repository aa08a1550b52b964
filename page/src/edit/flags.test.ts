import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo } from './editPath';
import { addTempoChange, moveTempoChange, renameMarker, setFlagTempo, tempoEntry, toggleRamp } from './flags';
import { freshProject, messages } from './testing/project';
import { state } from '../model/project';
import { beatToSec } from '../model/tempoMap';

beforeEach(() => {
  freshProject(0);
});

describe('tempo entries', () => {
  it('leaves empty, zero and words alone; rounds and limits the rest', () => {
    const cases: Array<[string, number | null]> = [
      ['', null],
      ['0', null],
      ['abc', null],
      ['500', 300],
      ['12', 40],
      ['98.456', 98.46],
    ];
    for (const [text, bpm] of cases) expect(tempoEntry(text), text).toBe(bpm);
    expect(setFlagTempo(null, '0')).toBe(false);
    expect(canUndo()).toBe(false);
    expect(setFlagTempo(null, '500')).toBe(true);
    expect(state.bpm).toBe(300);
  });
});

describe('tempo changes', () => {
  it('are replaced with their list, never changed in place, so the tempo map follows', () => {
    const tm = addTempoChange(8, false);
    expect(tm.bpm).toBe(120);
    const list = state.tempos;
    setFlagTempo(tm, '60');
    expect(state.tempos).not.toBe(list);
    expect(beatToSec(10)).toBeCloseTo(4 + 2, 9);
    const moved = moveTempoChange(state.tempos[0]!, 4);
    expect(state.tempos).toEqual([moved]);
    expect(beatToSec(6)).toBeCloseTo(2 + 2, 9);
    toggleRamp(moved);
    expect(state.tempos[0]!.ramp).toBe(true);
    expect(messages()).toEqual(['Tempo now glides to 60 BPM from the previous tempo marker']);
  });

  it('renames a marker without its surrounding spaces, and only when the name differs', () => {
    const marker = { id: 'm1', beat: 0, name: 'Verse' };
    state.markers.push(marker);
    renameMarker(marker, ' Verse ');
    expect(canUndo()).toBe(false);
    renameMarker(marker, '  Chorus ');
    expect(marker.name).toBe('Chorus');
  });
});
