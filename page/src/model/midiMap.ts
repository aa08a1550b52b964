// Controller mapping: which knob, fader or button drives which action, and what one incoming
// MIDI message does to that mapping. Plain data and pure functions; the dialog and the actions'
// effects live in ui/.

export type MidiActionKind = 'button' | 'knob';

export interface MidiAction {
  readonly id: string;
  readonly label: string;
  readonly kind: MidiActionKind;
}

/** The settings store key of the mapping (action id → control key), the same in every project. */
export const MIDI_MAP_KEY = 'kalvoren:midi';

/** The tracks a controller reaches by row. */
export const MIDI_TRACK_ROWS = 8;

function trackActions(): MidiAction[] {
  const actions: MidiAction[] = [];
  for (let n = 1; n <= MIDI_TRACK_ROWS; ++n) {
    actions.push(
      { id: `vol${n}`, label: `Track ${n}: volume`, kind: 'knob' },
      { id: `filter${n}`, label: `Track ${n}: DJ filter`, kind: 'knob' },
      { id: `mute${n}`, label: `Track ${n}: mute`, kind: 'button' },
    );
  }
  return actions;
}

/** Every action a control can drive, in the dialog's order. */
export const MIDI_ACTIONS: readonly MidiAction[] = [
  { id: 'play', label: 'Play / pause', kind: 'button' },
  { id: 'stop', label: 'Stop', kind: 'button' },
  { id: 'rec', label: 'Record voice-over', kind: 'button' },
  { id: 'loop', label: 'Loop on/off', kind: 'button' },
  { id: 'metro', label: 'Metronome on/off', kind: 'button' },
  { id: 'marker', label: 'Add marker', kind: 'button' },
  { id: 'split', label: 'Split at playhead', kind: 'button' },
  { id: 'master', label: 'Master volume', kind: 'knob' },
  { id: 'fvol', label: 'Selected track: volume', kind: 'knob' },
  { id: 'ffilter', label: 'Selected track: DJ filter', kind: 'knob' },
  ...trackActions(),
];

const actionIds = new Set(MIDI_ACTIONS.map((action) => action.id));

/** action id → control key ("cc:0:7", "note:9:36"). */
export type MidiMap = ReadonlyMap<string, string>;

const controlKeyForm = /^(cc|note):(1[0-5]|\d):(12[0-7]|1[01]\d|[1-9]\d|\d)$/;

/** "CC 7 · ch 1", "Note 36 · ch 10". */
export function midiName(key: string): string {
  const [kind, channel, number] = key.split(':');
  return `${kind === 'cc' ? 'CC' : 'Note'} ${number} · ch ${Number(channel) + 1}`;
}

/**
 * The stored mapping, checked entry by entry: an entry for an action there is not, or whose control
 * key is not of the form, is left out; anything but an object reads as no mapping.
 */
export function readMidiMap(stored: unknown): Map<string, string> {
  const map = new Map<string, string>();
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return map;
  for (const [id, key] of Object.entries(stored)) {
    if (actionIds.has(id) && typeof key === 'string' && controlKeyForm.test(key)) map.set(id, key);
  }
  return map;
}

/** The mapping as stored: a plain object in the actions' order. */
export function storedMidiMap(map: MidiMap): Record<string, string> {
  const stored: Record<string, string> = {};
  for (const action of MIDI_ACTIONS) {
    const key = map.get(action.id);
    if (key !== undefined) stored[action.id] = key;
  }
  return stored;
}

/** The mapping with `key` given to `actionId` and taken from any other action: one control, one job. */
export function learnMidi(map: MidiMap, actionId: string, key: string): Map<string, string> {
  const learned = new Map([...map].filter(([, mapped]) => mapped !== key));
  learned.set(actionId, key);
  return learned;
}

/** One incoming message as a control: its key, its value 0–127, and whether it counts as a press. */
export interface MidiControl {
  key: string;
  value: number;
  pressed: boolean;
}

/**
 * A Control Change, or a Note On with a velocity; null for everything else (note-offs, a Note On of
 * velocity 0, clock, system messages) and for a message cut short of its data bytes.
 */
export function midiControl(data: ArrayLike<number>): MidiControl | null {
  if (data.length < 3) return null;
  const status = data[0]!;
  const d1 = data[1]!;
  const d2 = data[2]!;
  const channel = status & 0x0f;
  switch (status & 0xf0) {
    case 0xb0:
      return { key: `cc:${channel}:${d1}`, value: d2, pressed: d2 >= 64 };
    case 0x90:
      return d2 > 0 ? { key: `note:${channel}:${d1}`, value: d2, pressed: true } : null;
    default:
      return null;
  }
}

export interface MidiRun {
  action: MidiAction;
  value: number;
}

/**
 * The actions one control runs, in list order, keeping `held` (the keys whose button action fired
 * and that were not released yet) up to date: a knob runs with every value; a button runs once per
 * press of a Control Change button (127 on press, 0 on release) and on every Note On.
 */
export function midiRuns(map: MidiMap, held: Set<string>, control: MidiControl): MidiRun[] {
  const runs: MidiRun[] = [];
  for (const action of MIDI_ACTIONS) {
    if (map.get(action.id) !== control.key) continue;
    if (action.kind === 'knob') {
      runs.push({ action, value: control.value });
    } else if (!control.pressed) {
      held.delete(control.key);
    } else if (!(control.key.startsWith('cc:') && held.has(control.key))) {
      held.add(control.key);
      runs.push({ action, value: control.value });
    }
  }
  return runs;
}

/** The volume law: 0 is silence; else (−60 + √(value / 127) · 66) dB as a gain, +6 dB at the top. */
export function midiDb(value: number): number {
  if (value <= 0) return 0;
  return 10 ** ((-60 + Math.sqrt(value / 127) * 66) / 20);
}

/** The DJ filter law: off within 1 of the centre, −1 (low-pass) at 0, +1 (high-pass) at 127. */
export function midiFilter(value: number): number {
  if (Math.abs(value - 64) <= 1) return 0;
  return value < 64 ? (value - 64) / 64 : (value - 64) / 63;
}
