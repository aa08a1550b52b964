// The help overlay: a dimmed layer over the whole window with a card of shortcuts. It closes with
// "Got it", a click on the dimmed layer, Escape or ?; while it is open other keys do nothing.

import { addCommand, command } from './commands';
import { HELP_ROWS } from './helpRows';
import { addKeyLayer } from './keyboard';

const NOTE =
  'Every tool is in the menu bar at the top. Clip, Vocal, AI and Tempo work on the clip you have selected; ' +
  'you can also right-click a clip for the same tools.';
const BEAT_MATCHING =
  'Beat matching: a song with a tempo plays in time with the project, one of its beats on every beat of the grid. ' +
  'Its yellow lines show where its beats are; if they miss the grid, set its tempo by hand (tap, or mark and measure), ' +
  'or turn beat-matching off for a song that should play at its own speed. The Stretch list chooses whether a ' +
  'faster or slower song keeps its pitch or follows like a record.';

let overlay: HTMLElement | null = null;
let stopKeys: (() => void) | null = null;

export function helpOpen(): boolean {
  return overlay !== null;
}

function table(): HTMLTableElement {
  const el = document.createElement('table');
  el.className = 'help-table';
  for (const row of HELP_ROWS) {
    if (row.commands && !row.commands.every((id) => command(id))) continue;
    const tr = el.insertRow();
    const keys = document.createElement('th');
    keys.scope = 'row';
    keys.textContent = row.keys;
    tr.append(keys);
    tr.insertCell().textContent = row.text;
  }
  return el;
}

export function closeHelp(): void {
  overlay?.remove();
  overlay = null;
  stopKeys?.();
  stopKeys = null;
}

export function openHelp(): void {
  if (overlay) return;
  const back = document.createElement('div');
  back.id = 'help';
  back.className = 'help-back';
  const card = document.createElement('div');
  card.className = 'help-card';
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-modal', 'true');
  const title = document.createElement('h2');
  title.id = 'helpTitle';
  title.textContent = 'Wavelorn — shortcuts';
  card.setAttribute('aria-labelledby', title.id);
  const note = document.createElement('p');
  note.textContent = NOTE;
  const closing = document.createElement('p');
  closing.textContent = BEAT_MATCHING;
  const done = document.createElement('button');
  done.type = 'button';
  done.className = 'primary';
  done.textContent = 'Got it';
  done.addEventListener('click', closeHelp);
  card.append(title, note, table(), closing, done);
  back.append(card);
  back.addEventListener('pointerdown', (event) => {
    if (event.target === back) closeHelp();
  });
  document.body.append(back);
  overlay = back;
  stopKeys = addKeyLayer('overlays', (event, names) => {
    if (names.includes('Escape') || names.includes('?')) {
      event.preventDefault();
      closeHelp();
    } else if (!(event.target === done && (event.key === 'Enter' || event.key === ' '))) {
      event.preventDefault();
    }
    return true;
  });
  done.focus();
}

export function addHelpCommands(): void {
  addCommand({
    id: 'help.shortcuts',
    label: 'Shortcuts and where to find things…',
    keys: ['?'],
    place: [
      { group: 'help.shortcuts' },
      { button: { row: 'tbHelp', id: 'btnHelp', text: '?', tip: 'Keyboard shortcuts (?)' } },
    ],
    run: openHelp,
  });
}
