// The toolbar's Snap and Stretch lists. They show the modes whoever set them (F8, the menus, an
// opened project) and give the keyboard focus back after a choice, so shortcuts keep working.

import { setSnapMode, setStretchMode } from './editModes';
import { editor, SNAP_LABELS, STRETCH_LABELS, type SnapMode, type StretchMode } from '../model/editor';
import { onAfterEdit } from '../model/lifecycle';

function list<Mode extends string>(
  id: string,
  caption: string,
  tip: string,
  labels: Readonly<Record<Mode, string>>,
  choose: (mode: Mode) => void,
): HTMLSelectElement {
  const select = document.createElement('select');
  select.id = id;
  select.title = tip;
  select.setAttribute('aria-label', caption);
  for (const [mode, label] of Object.entries(labels) as Array<[Mode, string]>) select.add(new Option(label, mode));
  select.addEventListener('change', () => {
    choose(select.value as Mode);
    select.blur();
  });
  return select;
}

function captioned(caption: string, control: HTMLElement): HTMLElement {
  const label = document.createElement('label');
  label.className = 'mode-list';
  label.append(caption, control);
  return label;
}

/** Fills `row` with both lists; the returned function takes them away. */
export function setUpModeLists(row: HTMLElement): () => void {
  const snap = list<SnapMode>(
    'snapSelect',
    'Snap',
    'Snap clips and cuts to the grid (F8 switches Off / Beat). Hold Alt while dragging to ignore snap.',
    SNAP_LABELS,
    setSnapMode,
  );
  const stretch = list<StretchMode>(
    'stretchSelect',
    'Stretch',
    'How tempo changes are applied',
    STRETCH_LABELS,
    setStretchMode,
  );
  row.append(captioned('Snap', snap), captioned('Stretch', stretch));
  const show = () => {
    snap.value = editor.snapMode;
    stretch.value = editor.stretchMode;
  };
  show();
  const stop = onAfterEdit('project', (news) => {
    if (news.view) show();
  });
  return () => {
    stop();
    row.replaceChildren();
  };
}
