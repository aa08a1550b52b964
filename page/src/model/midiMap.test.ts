import { describe, expect, it } from 'vitest';
import {
  MIDI_ACTIONS,
  learnMidi,
  midiControl,
  midiDb,
  midiFilter,
  midiName,
  midiRuns,
  readMidiMap,
  storedMidiMap,
  type MidiMap,
} from './midiMap';

const db = (gain: number): number => 20 * Math.log10(gain);

describe('a message as a control', () => {
  it.each([
    ['a Control Change', [0xb0, 0x07, 0x64], { key: 'cc:0:7', value: 100, pressed: true }],
    ['a Control Change below 64', [0xb3, 1, 63], { key: 'cc:3:1', value: 63, pressed: false }],
    ['a Note On', [0x9f, 0x3c, 0x01], { key: 'note:15:60', value: 1, pressed: true }],
    ['a Note On of velocity 0', [0x90, 0x3c, 0], null],
    ['a Note Off', [0x80, 0x3c, 0x40], null],
    ['clock', [0xf8], null],
    ['a Control Change without its value', [0xb0, 0x07], null],
    ['a Note On without data', [0x90], null],
    ['a Program Change', [0xc0, 5], null],
  ])('%s', (_, data, control) => {
    expect(midiControl(data)).toEqual(control);
  });

  it('is named for the person as its kind, number and channel from 1', () => {
    expect(midiName('cc:0:7')).toBe('CC 7 · ch 1');
    expect(midiName('note:15:60')).toBe('Note 60 · ch 16');
  });
});

describe('the actions a control runs', () => {
  const runs = (map: MidiMap, messages: number[][]): Array<[string, number]> => {
    const held = new Set<string>();
    return messages.flatMap((data) =>
      midiRuns(map, held, midiControl(data)!).map((run): [string, number] => [run.action.id, run.value]),
    );
  };

  it('a Control Change button acts once per press, a note on every Note On, a knob with every value', () => {
    const cc = (value: number): number[] => [0xb0, 20, value];
    expect(runs(new Map([['play', 'cc:0:20']]), [cc(127), cc(0), cc(127)])).toEqual([
      ['play', 127],
      ['play', 127],
    ]);
    // A knob turned through 64 to 127 on a button action.
    expect(runs(new Map([['play', 'cc:0:20']]), [cc(10), cc(64), cc(100), cc(127)])).toEqual([['play', 64]]);
    const note = [0x99, 36, 90];
    expect(runs(new Map([['marker', 'note:9:36']]), [note, note, note])).toHaveLength(3);
    expect(runs(new Map([['master', 'cc:0:20']]), [cc(0), cc(64), cc(127)])).toEqual([
      ['master', 0],
      ['master', 64],
      ['master', 127],
    ]);
  });

  it('leaves controls nobody mapped alone', () => {
    expect(
      runs(new Map([['play', 'cc:0:20']]), [
        [0xb0, 21, 127],
        [0xb1, 20, 127],
        [0x90, 20, 127],
      ]),
    ).toEqual([]);
  });
});

describe('learning', () => {
  it('moves a control that drove another action, which is then unmapped', () => {
    const map = new Map([
      ['play', 'cc:0:20'],
      ['stop', 'cc:0:21'],
    ]);
    const learned = learnMidi(map, 'loop', 'cc:0:20');
    expect([...learned]).toEqual([
      ['stop', 'cc:0:21'],
      ['loop', 'cc:0:20'],
    ]);
    expect(learned.has('play')).toBe(false);
    expect(map.get('play')).toBe('cc:0:20'); // the old mapping is not changed in place
  });
});

describe('the stored mapping', () => {
  it('is read entry by entry, keeping only actions there are with controls of the right form', () => {
    const stored = JSON.parse(
      '{"play": "cc:0:20", "stop": "note:15:127", "__proto__": "cc:0:1", "format": "cc:0:2",' +
        ' "loop": "cc:16:1", "metro": "cc:0:128", "marker": "<b>cc</b>", "split": 7, "master": "cc:0:07"}',
    ) as unknown;
    expect(Object.fromEntries(readMidiMap(stored))).toEqual({ play: 'cc:0:20', stop: 'note:15:127' });
    expect(Object.getPrototypeOf(storedMidiMap(readMidiMap(stored)))).toBe(Object.prototype);
  });

  it.each([null, 'cc:0:7', ['play', 'cc:0:7'], 42])('%j reads as no mapping', (stored) => {
    expect(readMidiMap(stored).size).toBe(0);
  });

  it('is stored in the actions order and read back the same', () => {
    const map = new Map([
      ['mute8', 'note:0:1'],
      ['play', 'cc:0:20'],
    ]);
    expect(JSON.stringify(storedMidiMap(map))).toBe('{"play":"cc:0:20","mute8":"note:0:1"}');
    expect(readMidiMap(JSON.parse(JSON.stringify(storedMidiMap(map))))).toEqual(map);
  });

  it('covers the transport, markers, split, master, the focused track and tracks 1 to 8', () => {
    expect(MIDI_ACTIONS.slice(0, 13).map((action) => action.id)).toEqual([
      'play',
      'stop',
      'rec',
      'loop',
      'metro',
      'marker',
      'split',
      'master',
      'fvol',
      'ffilter',
      'vol1',
      'filter1',
      'mute1',
    ]);
    expect(MIDI_ACTIONS.at(-1)).toEqual({ id: 'mute8', label: 'Track 8: mute', kind: 'button' });
    expect(MIDI_ACTIONS).toHaveLength(34);
  });
});

describe('value laws', () => {
  it('volume: 127 is +6 dB, about 105 is 0 dB, 1 is about −54 dB and 0 is silence', () => {
    expect(db(midiDb(127))).toBeCloseTo(6, 9);
    expect(Math.abs(db(midiDb(105)))).toBeLessThan(0.2);
    expect(db(midiDb(1))).toBeCloseTo(-54.1, 1);
    expect(midiDb(0)).toBe(0);
  });

  it.each([
    [63, 0],
    [64, 0],
    [65, 0],
    [0, -1],
    [32, -0.5],
    [62, -2 / 64],
    [66, 2 / 63],
    [127, 1],
  ])('DJ filter: %i gives %d', (value, filter) => {
    expect(midiFilter(value)).toBeCloseTo(filter, 12);
  });
});
