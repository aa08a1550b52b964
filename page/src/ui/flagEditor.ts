// The small text box over a flag on the ruler: a marker's name or a tempo. Enter or leaving the
// box saves; Escape cancels, and a cancelled box saves nothing even as it then loses focus. Keys
// typed there stay there: the editor's shortcuts never see them.

import { renameMarker, setFlagTempo } from '../edit/flags';
import { MAX_BPM, MIN_BPM } from '../edit/tempo';
import { state, type Marker, type TempoMarker } from '../model/project';
import { fmtTempo, flagBoxes, type FlagBox } from './flags';
import { ROW_H } from './view';

export type FlagKind = 'marker' | 'tempo' | 'tempo0';

let open: HTMLInputElement | null = null;

function boxOf(kind: FlagKind, object: Marker | TempoMarker | null): FlagBox | undefined {
  return flagBoxes().find((box) => {
    if (box.kind !== kind) return false;
    if (box.kind === 'marker') return box.marker === object;
    if (box.kind === 'tempo') return box.tempo.id === (object as TempoMarker | null)?.id;
    return true;
  });
}

/** Opens the editor of a flag: a marker, a tempo change, or the start tempo (`tempo0`, no object). */
export function editFlag(kind: FlagKind, object: Marker | TempoMarker | null): void {
  open?.remove();
  const ruler = document.getElementById('ruler');
  const box = boxOf(kind, object);
  if (!ruler || !box) return;
  const rect = ruler.getBoundingClientRect();
  const input = document.createElement('input');
  input.className = 'flag-editor';
  if (kind === 'marker') {
    input.type = 'text';
    input.placeholder = 'Marker name';
    input.value = (object as Marker).name;
  } else {
    input.type = 'number';
    input.step = '0.01';
    input.min = String(MIN_BPM);
    input.max = String(MAX_BPM);
    input.placeholder = 'BPM';
    input.value = fmtTempo(kind === 'tempo' ? (object as TempoMarker).bpm : state.bpm);
  }
  input.style.left = `${rect.left + Math.max(0, box.x)}px`;
  input.style.top = `${rect.top + box.row * ROW_H - 1}px`;

  let done = false;
  const close = (save: boolean) => {
    if (done) return;
    done = true;
    const text = input.value;
    input.remove();
    if (open === input) open = null;
    if (!save) return;
    if (kind === 'marker') renameMarker(object as Marker, text);
    else setFlagTempo(kind === 'tempo' ? (object as TempoMarker) : null, text);
  };
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') close(true);
    else if (e.key === 'Escape') close(false);
  });
  input.addEventListener('keyup', (e) => e.stopPropagation());
  input.addEventListener('blur', () => close(true));
  document.body.appendChild(input);
  open = input;
  input.focus();
  input.select();
}
