// A MIDI controller driving the editor: the mapping in use, what each incoming message does, and
// the connection to the controllers' ports. Buttons run the registry's commands, as keys and
// menus do; knobs and faders set the master and the tracks' levels, filters and mutes.

import { command } from './commands';
import { renderFx } from './effectsPanel';
import { helpOpen } from './helpOverlay';
import { layerOpen } from './keyboard';
import { showTrackMix } from './trackHeaders';
import { redraw } from './view';
import { NO_MIDI, type MidiAccessLike, type MidiMessageLike } from '../bridge/midiAccess';
import { midiTrack, setMasterFromMidi, type MidiTrackControl } from '../edit/midiControls';
import { Announcer } from '../model/announcer';
import { afterEdit } from '../model/lifecycle';
import {
  MIDI_MAP_KEY,
  learnMidi,
  midiControl,
  midiRuns,
  readMidiMap,
  storedMidiMap,
  type MidiMap,
} from '../model/midiMap';
import type { Track } from '../model/project';
import { readJsonSetting, writeSetting } from '../model/settingsStore';

/** The command each button action runs. Recording's may not be registered: then it does nothing. */
const BUTTON_COMMANDS: Readonly<Record<string, string>> = {
  play: 'play.playPause',
  stop: 'play.stop',
  rec: 'record.toggle',
  loop: 'play.loop',
  metro: 'play.metronome',
  marker: 'play.addMarker',
  split: 'edit.split',
};

const TRACK_CONTROLS: Readonly<Record<string, MidiTrackControl>> = { vol: 'volume', filter: 'filter', mute: 'mute' };

export const midi = {
  /** action id → control key, as stored. */
  map: new Map() as MidiMap,
  /** The control keys whose button action fired and that were not released yet. */
  held: new Set<string>(),
  /** The action waiting for a control to learn, or null. */
  learning: null as string | null,
  /** The access once granted; null before, or while refused or not offered. */
  access: null as MidiAccessLike | null,
  /** Why there is no access (the platform's message), or null. */
  failure: null as string | null,
};

/** The mapping or the learning changed: the dialog draws its list again. */
export const midiMapChanged = new Announcer();
/** Controllers were plugged in or out, or the access came or failed: the dialog shows its status. */
export const midiPortsChanged = new Announcer();

/** Stores the mapping; a store that refuses keeps it for this run only. */
export function saveMidiMap(map: MidiMap): void {
  midi.map = map;
  writeSetting(MIDI_MAP_KEY, JSON.stringify(storedMidiMap(map)));
  midiMapChanged.announce();
}

export function setLearning(actionId: string | null): void {
  midi.learning = actionId;
  midiMapChanged.announce();
}

// What the controller changed since the last display frame, shown once in the next one.
const toShow = { master: false, tracks: new Set<Track>(), filter: false, frame: 0 };

function showChanges(): void {
  toShow.frame = 0;
  if (toShow.master) afterEdit({ master: true });
  for (const t of toShow.tracks) showTrackMix(t);
  if (toShow.filter) renderFx();
  redraw();
  toShow.master = toShow.filter = false;
  toShow.tracks.clear();
}

function showNextFrame(): void {
  toShow.frame ||= requestAnimationFrame(showChanges);
}

/** A question, the beat mapper or the help overlay holds the keys: the controller's buttons wait too. */
function buttonsWait(): boolean {
  return layerOpen('questions') || layerOpen('beatMapper') || helpOpen();
}

function act(actionId: string, value: number): void {
  const commandId = BUTTON_COMMANDS[actionId];
  if (commandId !== undefined) {
    // Looked up at each press, like a key: as the disabled keys do, the operation says why it refuses.
    command(commandId)?.run?.({ via: 'midi' });
    return;
  }
  if (actionId === 'master') {
    setMasterFromMidi(value);
    toShow.master = true;
    return showNextFrame();
  }
  const focused = actionId === 'fvol' ? 'volume' : actionId === 'ffilter' ? 'filter' : null;
  const perRow = /^(vol|filter|mute)(\d)$/.exec(actionId);
  const what = focused ?? (perRow ? TRACK_CONTROLS[perRow[1]!]! : null);
  if (!what) return;
  const t = midiTrack(perRow ? Number(perRow[2]) - 1 : null, what, value);
  if (!t) return;
  toShow.tracks.add(t);
  if (what === 'filter') toShow.filter = true;
  showNextFrame();
}

/** One incoming message, as whole bytes. */
export function onMidiMessage(data: ArrayLike<number>): void {
  const control = midiControl(data);
  if (!control) return;
  if (midi.learning !== null) {
    const learned = learnMidi(midi.map, midi.learning, control.key);
    midi.learning = null;
    saveMidiMap(learned);
    return;
  }
  const wait = buttonsWait();
  for (const run of midiRuns(midi.map, midi.held, control)) {
    if (run.action.kind === 'button' && wait) continue;
    act(run.action.id, run.value);
  }
}

function onInputMessage(event: MidiMessageLike): void {
  if (event.data) onMidiMessage(event.data);
}

/** Every port's messages to `onMidiMessage`: a handler set, never added, so a port is hooked once. */
function hookInputs(access: MidiAccessLike): void {
  for (const input of access.inputs.values()) input.onmidimessage = onInputMessage;
}

let requestAccess: () => Promise<MidiAccessLike> = () => Promise.reject(new Error(NO_MIDI));
let asked: Promise<MidiAccessLike> | null = null;

/** Where the access comes from (bridge/midiAccess.ts), chosen once at start. */
export function provideMidiSource(request: () => Promise<MidiAccessLike>): void {
  requestAccess = request;
}

/**
 * Asks for the MIDI inputs once and keeps the access; a refusal is asked again at the next call.
 * A browser may never answer: callers at start do not wait for it.
 */
export function connectMidi(): Promise<MidiAccessLike> {
  asked ??= requestAccess().then(
    (access) => {
      hookInputs(access);
      access.addEventListener('statechange', () => {
        hookInputs(access);
        midiPortsChanged.announce();
      });
      midi.access = access;
      midi.failure = null;
      midiPortsChanged.announce();
      return access;
    },
    (error: unknown) => {
      asked = null;
      midi.failure = error instanceof Error ? error.message : String(error);
      midiPortsChanged.announce();
      throw error;
    },
  );
  return asked;
}

/** At start: the stored mapping is read, and with any mapping the controller works at once. */
export function startMidi(): void {
  midi.map = readMidiMap(readJsonSetting(MIDI_MAP_KEY));
  if (midi.map.size > 0) connectMidi().catch(() => {});
}
