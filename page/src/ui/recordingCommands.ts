// Recording's commands: Rec (R) with its ▾ input and options menu in the transport bar and the
// Play menu, and the take clip's "Use this take for the loop region (comp)".

import { addCommand } from './commands';
import { SEPARATOR, showMenu, type MenuEntry } from './menu';
import { selectedClip } from './menuLayout';
import { menubarRect } from './menubar';
import { inputMayChange, recording, toggleRecording } from './recording';
import { askForInputNames, listInputs } from '../audio/microphone';
import { useTakeForRegion } from '../edit/takes';
import { toast } from '../model/messages';
import { state } from '../model/project';
import {
  micTip,
  readMic,
  readRecOpts,
  realInputs,
  storeMic,
  storeRecOpts,
  withRecOpt,
  type RecOpts,
} from '../model/recording';
import { updateEditTools } from './commandButtons';

/** The menu opens this far under its button. */
const GAP_PX = 4;

const onLinux = () => /Linux/.test(globalThis.navigator?.userAgent ?? '');

/** Chooses the input (an empty id: the system's default); refused while a take runs. */
export function setMic(id: string, label: string): void {
  if (!inputMayChange()) return;
  storeMic({ id, label });
  updateEditTools();
  toast(`Recording from: ${id ? label || 'the chosen input' : 'the default input'}`);
}

/** Sets one recording option and stores it at once, saying `message` when given. */
export function setRecOpt<K extends keyof RecOpts>(key: K, value: RecOpts[K], message?: string): void {
  storeRecOpts(withRecOpt(readRecOpts(), key, value));
  if (message) toast(message);
}

function optionItems(): MenuEntry[] {
  const o = readRecOpts();
  const item = (label: string, checked: boolean, run: () => void): MenuEntry => ({ label, checked, run });
  return [
    SEPARATOR,
    item('Count-in: off', o.countIn === 0, () => setRecOpt('countIn', 0)),
    item('Count-in: 1 bar', o.countIn === 1, () =>
      setRecOpt('countIn', 1, 'Count-in: 1 bar of clicks before recording'),
    ),
    item('Count-in: 2 bars', o.countIn === 2, () =>
      setRecOpt('countIn', 2, 'Count-in: 2 bars of clicks before recording'),
    ),
    SEPARATOR,
    item('Hear yourself: off', o.monitor === 'off', () => setRecOpt('monitor', 'off')),
    item('Hear yourself (headphones!)', o.monitor === 'dry', () =>
      setRecOpt('monitor', 'dry', "You'll hear your mic while recording — use headphones, or it will feed back"),
    ),
    item('Hear yourself with reverb (headphones!)', o.monitor === 'reverb', () =>
      setRecOpt('monitor', 'reverb', "You'll hear your mic with reverb while recording — use headphones"),
    ),
    SEPARATOR,
    item('Punch-in: record only inside the loop region', o.punch, () =>
      setRecOpt(
        'punch',
        !o.punch,
        o.punch
          ? 'Punch-in off'
          : 'Punch-in on: set the loop region over the part to redo, select its track, and press Rec',
      ),
    ),
    item('Loop recording: every pass is a take', o.loopTakes, () =>
      setRecOpt(
        'loopTakes',
        !o.loopTakes,
        o.loopTakes
          ? 'Loop recording off'
          : 'Loop recording on: set a loop region and press Rec — each pass round the loop becomes a take',
      ),
    ),
  ];
}

/** The input and options menu, 4 px under `anchor` (the ▾ button or the Play menu's entry). */
export async function openMicMenu(anchor: DOMRect): Promise<void> {
  const inputs = realInputs(await listInputs());
  const mic = readMic();
  const items: MenuEntry[] = [
    { label: 'Default input (system setting)', checked: !mic.id, run: () => setMic('', '') },
    ...inputs.map((d): MenuEntry => ({ label: d.label, checked: d.id === mic.id, run: () => setMic(d.id, d.label) })),
  ];
  if (inputs.length === 0) items.push({ label: 'No inputs found — plug one in', disabled: true });
  if (inputs.some((d) => !d.named)) {
    items.push(SEPARATOR, {
      label: 'Show input names (asks for microphone access)',
      run: () =>
        void askForInputNames().then((allowed) => {
          if (allowed) void openMicMenu(anchor);
          else toast('Microphone access was refused');
        }),
    });
  }
  showMenu(anchor.left, anchor.bottom + GAP_PX, [...items, ...optionItems()]);
}

const takeTrackOf = () => {
  const clip = selectedClip();
  return clip ? state.tracks.find((t) => t.id === clip.trackId && t.takeOf !== undefined) : undefined;
};

export function addRecordingCommands(): void {
  addCommand({
    id: 'record.toggle',
    label: 'Record from the microphone',
    keys: ['R'],
    checked: () => recording() !== null,
    place: [
      { group: 'play.options', before: 'play.loop' },
      {
        button: {
          row: 'transport',
          id: 'btnRec',
          text: '● Rec',
          tip: 'Record a voice-over from the microphone (R). Plays the mix from the playhead while you talk; press again or Stop to finish.',
        },
      },
    ],
    run: toggleRecording,
  });
  addCommand({
    id: 'record.input',
    label: 'Choose the microphone…',
    place: [
      { group: 'play.options', before: 'play.loop' },
      {
        button: {
          row: 'transport',
          id: 'btnRecIn',
          text: '▾',
          tip: () => micTip(readMic(), onLinux()),
          narrow: true,
          opensMenu: true,
        },
      },
    ],
    run: (how) => void openMicMenu(how.anchor ?? menubarRect('play')),
  });
  addCommand({
    id: 'clip.useTake',
    label: 'Use this take for the loop region (comp)',
    shown: () => takeTrackOf() !== undefined,
    place: [{ group: 'clip.take' }],
    run: () => {
      const clip = selectedClip();
      if (clip) useTakeForRegion(clip);
    },
  });
}
