// The MIDI controller dialog: the controllers found, and every action with the control that drives
// it, learned by clicking Learn and moving that control. It is an overlay of the key handling:
// Escape presses Done, other keys do nothing; the controller keeps working while it is open, so
// a mapping can be tried at once.

import { addCommand } from './commands';
import { button, el } from './dom';
import { addKeyLayer } from './keyboard';
import { connectMidi, midi, midiMapChanged, midiPortsChanged, saveMidiMap, setLearning } from './midi';
import { MIDI_ACTIONS, midiName } from '../model/midiMap';

const NO_CONTROLLER = 'No MIDI controller found — plug one in (it appears here straight away).';

let shown: { back: HTMLElement; status: HTMLElement; list: HTMLElement; stop: () => void } | null = null;

/** The status line: the ports' names (as text), none, or why there is no MIDI. */
function renderMidiStatus(): void {
  if (!shown) return;
  const names = midi.access ? [...midi.access.inputs.values()].map((input) => input.name ?? input.id) : [];
  shown.status.textContent =
    midi.failure ?? (midi.access ? (names.length ? `Connected: ${names.join(', ')}` : NO_CONTROLLER) : '');
  renderMidiList();
}

function renderMidiList(): void {
  if (!shown) return;
  const rows = MIDI_ACTIONS.map((action) => {
    const key = midi.map.get(action.id);
    const learning = midi.learning === action.id;
    const learn = button(
      learning ? 'Waiting…' : 'Learn',
      '',
      () => setLearning(learning ? null : action.id),
      'midi-learn',
    );
    learn.classList.toggle('on', learning);
    // Without MIDI nothing could arrive to learn.
    learn.disabled = midi.failure !== null;
    const remove = button(
      '✕',
      'Remove',
      () => {
        const map = new Map(midi.map);
        map.delete(action.id);
        saveMidiMap(map);
      },
      'midi-remove',
    );
    const row = el(
      'div',
      { className: 'midi-row' },
      el('span', {
        className: 'midi-action',
        text: action.kind === 'knob' ? `${action.label} (knob/fader)` : action.label,
      }),
      el('span', { className: 'midi-key', text: key === undefined ? '—' : midiName(key) }),
      learn,
      remove,
    );
    row.dataset.action = action.id;
    return row;
  });
  shown.list.replaceChildren(...rows);
}

function closeMidi(): void {
  if (!shown) return;
  setLearning(null);
  shown.stop();
  shown.back.remove();
  shown = null;
}

/** Opens the dialog (again): any learn ends, the list is drawn and the controllers connected. */
export function openMidi(): void {
  if (shown) setLearning(null);
  else {
    const status = el('p', { className: 'midi-status' });
    status.id = 'midiStatus';
    const how = el(
      'p',
      {},
      'Click ',
      el('b', { text: 'Learn' }),
      ', then move a knob or fader or press a button on your controller.',
    );
    const list = el('div', { className: 'midi-list' });
    const clear = button('Clear all', '', () => saveMidiMap(new Map()));
    const done = button('Done', '', closeMidi, 'primary');
    const title = el('h2', { text: 'MIDI controller' });
    title.id = 'midiDlgTitle';
    const panel = el(
      'div',
      { className: 'dlg midi-dlg' },
      title,
      status,
      how,
      list,
      el('div', { className: 'dlg-buttons' }, clear, done),
    );
    panel.id = 'midiDlg';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-modal', 'true');
    panel.setAttribute('aria-labelledby', title.id);
    const back = el('div', { className: 'dlg-back' }, panel);
    const stopKeys = addKeyLayer('overlays', (event, names) => {
      const onButton =
        event.target instanceof Node && panel.contains(event.target) && event.target instanceof HTMLButtonElement;
      if (names.includes('Escape')) {
        event.preventDefault();
        done.click();
      } else if (!(onButton && ['Enter', ' ', 'Tab'].includes(event.key))) {
        event.preventDefault();
      }
      return true;
    });
    const stopList = midiMapChanged.listen(renderMidiList);
    const stopStatus = midiPortsChanged.listen(renderMidiStatus);
    shown = {
      back,
      status,
      list,
      stop: () => {
        stopKeys();
        stopList();
        stopStatus();
      },
    };
    document.body.append(back);
    done.focus();
  }
  renderMidiStatus();
  connectMidi().catch(() => {
    // The status shows why.
  });
}

export function addMidiCommands(): void {
  addCommand({
    id: 'edit.midi',
    label: 'MIDI controller…',
    place: [
      { group: 'edit.devices' },
      {
        button: {
          row: 'tbDialogs',
          id: 'btnMidi',
          text: '🎛 MIDI',
          tip: 'Use a MIDI controller: map its knobs, faders and buttons to Wavelorn',
        },
      },
    ],
    run: openMidi,
  });
}
