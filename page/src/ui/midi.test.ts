import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const shown = vi.hoisted(() => ({ headers: [] as string[] }));
vi.mock('./trackHeaders', () => ({ showTrackMix: (t: { id: string }) => shown.headers.push(t.id) }));
vi.mock('./effectsPanel', () => ({ renderFx: () => {} }));

import { addCommand } from './commands';
import { addKeyLayer } from './keyboard';
import { connectMidi, midi, onMidiMessage, provideMidiSource, setLearning, startMidi } from './midi';
import type { MidiAccessLike, MidiInputLike } from '../bridge/midiAccess';
import { freshProject } from '../edit/testing/project';
import { undoDepth } from '../edit/editPath';
import { editor } from '../model/editor';
import { MIDI_MAP_KEY } from '../model/midiMap';
import { state } from '../model/project';
import { session } from '../model/session';

const db = (gain: number): number => Math.round(20 * Math.log10(gain) * 10) / 10;
const cc = (controller: number, value: number, channel = 0): number[] => [0xb0 | channel, controller, value];

/** Display frames the test runs by hand, and a settings store. */
const frames: Array<() => void> = [];
const store = new Map<string, string>();
beforeEach(() => {
  frames.length = 0;
  store.clear();
  shown.headers.length = 0;
  vi.stubGlobal('requestAnimationFrame', (fn: () => void) => frames.push(fn));
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => store.get(key) ?? null,
    setItem: (key: string, value: string) => store.set(key, value),
  });
  midi.held.clear();
  midi.learning = null;
});
afterEach(() => {
  runFrames();
  vi.unstubAllGlobals();
});

function runFrames(): void {
  for (const frame of frames.splice(0)) frame();
}

describe('buttons', () => {
  const ran: string[] = [];
  const removers: Array<() => void> = [];
  beforeEach(() => {
    ran.length = 0;
    for (const id of ['play.playPause', 'play.addMarker'])
      removers.push(addCommand({ id, label: id, run: (how) => ran.push(`${id} by ${how.via}`) }));
  });
  afterEach(() => removers.splice(0).forEach((remove) => remove()));

  it('run their commands: a CC button once per press, a note on every Note On, a missing command not at all', () => {
    freshProject(1);
    midi.map = new Map([
      ['play', 'cc:0:20'],
      ['marker', 'note:9:36'],
      ['rec', 'cc:0:21'],
    ]);
    for (const data of [cc(20, 127), cc(20, 0), cc(20, 127), cc(21, 127), [0x99, 36, 90], [0x99, 36, 0], [0x99, 36, 1]])
      onMidiMessage(data);
    expect(ran).toEqual([
      'play.playPause by midi',
      'play.playPause by midi',
      'play.addMarker by midi',
      'play.addMarker by midi',
    ]);
  });

  it('wait while a question holds the keys; knobs still act', () => {
    freshProject(1);
    midi.map = new Map([
      ['play', 'cc:0:20'],
      ['master', 'cc:0:7'],
    ]);
    const closeQuestion = addKeyLayer('questions', () => true);
    onMidiMessage(cc(20, 127));
    onMidiMessage(cc(7, 127));
    closeQuestion();
    expect(ran).toEqual([]);
    expect(db(state.master.volume)).toBe(6);
  });
});

describe('knobs and faders', () => {
  it.each([
    ['master volume at the top', 'master', 127, () => db(state.master.volume), 6],
    ['master volume at the bottom', 'master', 0, () => state.master.volume, 0],
    ['track 2 volume near 0 dB', 'vol2', 105, () => Math.abs(db(state.tracks[1]!.volume)) < 0.2, true],
    ['track 1 filter at the centre', 'filter1', 65, () => state.tracks[0]!.fx.filter, 0],
    ['track 1 filter at the bottom', 'filter1', 0, () => state.tracks[0]!.fx.filter, -1],
    ['the focused track 3 filter at the top', 'ffilter', 127, () => state.tracks[2]!.fx.filter, 1],
    ['track 5 mute', 'mute5', 127, () => state.tracks[4]!.mute, true],
  ] as const)('%s', (_, action, value, read, expected) => {
    freshProject(5);
    editor.focusTrackId = state.tracks[2]!.id;
    midi.map = new Map([[action, 'cc:0:7']]);
    onMidiMessage(cc(7, value));
    expect(read()).toBe(expected);
    // Live controls: no undo step, but changes to save.
    expect(undoDepth()).toBe(0);
    expect(session.unsaved).toBe(true);
  });

  it('for a track there is not do nothing: mute 8 of five tracks, the focused track with none focused', () => {
    const tracks = freshProject(5);
    editor.focusTrackId = null;
    midi.map = new Map([
      ['mute8', 'cc:0:7'],
      ['fvol', 'cc:0:8'],
    ]);
    const before = JSON.stringify(tracks);
    onMidiMessage(cc(7, 127));
    onMidiMessage(cc(8, 10));
    expect(JSON.stringify(state.tracks)).toBe(before);
    expect(session.unsaved).toBe(false);
    expect(frames).toHaveLength(0);
  });

  it('show in the headers once a frame however many messages came', () => {
    const [a, b] = freshProject(2);
    midi.map = new Map([
      ['vol1', 'cc:0:7'],
      ['vol2', 'cc:0:8'],
    ]);
    for (let i = 0; i < 100; ++i) onMidiMessage(cc(7 + (i % 2), i));
    expect(frames).toHaveLength(1);
    runFrames();
    expect(shown.headers).toEqual([a!.id, b!.id]);
    onMidiMessage(cc(7, 1));
    runFrames();
    expect(shown.headers).toEqual([a!.id, b!.id, a!.id]);
  });
});

describe('learning', () => {
  it('gives the control to the learning action, taking it from another, and does nothing else', () => {
    freshProject(1);
    midi.map = new Map([['master', 'cc:0:7']]);
    setLearning('vol1');
    onMidiMessage([0x80, 7, 0]); // a Note Off is no control to learn
    onMidiMessage(cc(7, 127));
    expect([...midi.map]).toEqual([['vol1', 'cc:0:7']]);
    expect(midi.learning).toBeNull();
    expect(state.master.volume).toBe(1);
    expect(state.tracks[0]!.volume).toBe(1);
    expect(JSON.parse(store.get(MIDI_MAP_KEY)!)).toEqual({ vol1: 'cc:0:7' });
  });
});

describe('connecting', () => {
  /** An access whose ports the test plugs and unplugs. */
  function fakeAccess() {
    const changes: Array<() => void> = [];
    const inputs = new Map<string, MidiInputLike>();
    const access: MidiAccessLike = { inputs, addEventListener: (_, listener) => changes.push(listener) };
    const plug = (id: string) => {
      inputs.set(id, { id, name: id, onmidimessage: null });
      changes.forEach((change) => change());
    };
    const send = (id: string, data: number[]) => inputs.get(id)?.onmidimessage?.({ data: Uint8Array.from(data) });
    return { access, changes, plug, send };
  }

  it('connects at start only with a stored mapping and without waiting; asks again after a refusal, then keeps the access and hooks each port once', async () => {
    freshProject(1);
    let asks = 0;
    let refuse: (error: Error) => void = () => {};
    const fake = fakeAccess();
    provideMidiSource(() =>
      ++asks === 1 ? new Promise((_, reject) => (refuse = reject)) : Promise.resolve(fake.access),
    );
    startMidi();
    expect(asks).toBe(0);
    store.set(MIDI_MAP_KEY, '{"mute1": "cc:0:20", "__proto__": "cc:0:1"}');
    startMidi();
    expect(asks).toBe(1);
    expect(Object.fromEntries(midi.map)).toEqual({ mute1: 'cc:0:20' });
    refuse(new Error('Access refused'));
    await vi.waitFor(() => expect(midi.failure).toBe('Access refused'));
    await connectMidi();
    await connectMidi();
    expect([asks, midi.failure, fake.changes.length]).toEqual([2, null, 1]);
    fake.plug('A');
    fake.plug('A');
    fake.plug('B');
    fake.send('A', cc(20, 127));
    expect(state.tracks[0]!.mute).toBe(true);
  });
});
