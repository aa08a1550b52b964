// The Edit menu's commands with their keys and edit tool buttons, and Escape.

import { addCommand, groupItems } from './commands';
import { clipboard, copySelection, cutSelection, deleteSelection, paste } from '../edit/clipboard';
import { redo, undo } from '../edit/editPath';
import { groupSelection, ungroupSelection } from '../edit/groups';
import { copiedAttrs, PASTE_ATTRS, pasteAttributes } from '../edit/pasteAttributes';
import { duplicateSelection } from '../edit/repeat';
import { selectAll } from '../edit/select';
import { splitAtPlayhead } from '../edit/split';
import { editor } from '../model/editor';
import { afterEdit } from '../model/lifecycle';
import { selectedClips } from '../model/selection';

/** The edit tools' rows of buttons: clipboard, then cuts and groups. */
const CLIPBOARD = 'tbClipboard';
const CUTS = 'tbCuts';
const hasSelection = () => editor.selection.size > 0;
const canPasteAttributes = () => copiedAttrs !== null && hasSelection();

export function addEditCommands(): void {
  addCommand({
    id: 'edit.undo',
    label: 'Undo',
    keys: ['Ctrl+Z'],
    repeats: true,
    place: [
      { group: 'edit.history' },
      { button: { row: 'tbHistory', id: 'btnUndo', text: '↶', tip: 'Undo (Ctrl+Z)' } },
    ],
    run: undo,
  });
  addCommand({
    id: 'edit.redo',
    label: 'Redo',
    keys: ['Ctrl+Y', 'Ctrl+Shift+Z'],
    repeats: true,
    place: [
      { group: 'edit.history' },
      { button: { row: 'tbHistory', id: 'btnRedo', text: '↷', tip: 'Redo (Ctrl+Y)' } },
    ],
    run: redo,
  });
  addCommand({
    id: 'edit.cut',
    label: 'Cut',
    keys: ['Ctrl+X'],
    enabled: hasSelection,
    place: [{ group: 'edit.clipboard' }, { button: { row: CLIPBOARD, id: 'edCut', text: '✄', tip: 'Cut (Ctrl+X)' } }],
    run: cutSelection,
  });
  addCommand({
    id: 'edit.copy',
    label: 'Copy',
    keys: ['Ctrl+C'],
    enabled: hasSelection,
    place: [{ group: 'edit.clipboard' }, { button: { row: CLIPBOARD, id: 'edCopy', text: '⎘', tip: 'Copy (Ctrl+C)' } }],
    run: () => void copySelection(),
  });
  addCommand({
    id: 'edit.paste',
    label: 'Paste at playhead',
    keys: ['Ctrl+V'],
    enabled: () => clipboard !== null,
    place: [
      { group: 'edit.clipboard' },
      { button: { row: CLIPBOARD, id: 'edPaste', text: '📋', tip: 'Paste at the playhead (Ctrl+V)' } },
    ],
    run: paste,
  });
  addCommand({
    id: 'edit.pasteAttributes',
    label: () => (canPasteAttributes() ? 'Paste attributes' : 'Paste attributes (copy a clip first)'),
    enabled: canPasteAttributes,
    place: [{ group: 'edit.clipboard' }],
    sub: () => groupItems('pasteAttributes'),
  });
  for (const { kind, label } of PASTE_ATTRS) {
    addCommand({
      id: `edit.paste.${kind}`,
      label,
      keys: kind === 'all' ? ['Ctrl+Shift+V'] : [],
      place: [{ group: 'pasteAttributes' }],
      run: () => pasteAttributes(kind),
    });
  }
  addCommand({
    id: 'edit.duplicate',
    label: 'Duplicate',
    keys: ['Ctrl+D'],
    enabled: hasSelection,
    place: [
      { group: 'edit.clipboard' },
      {
        button: { row: CLIPBOARD, id: 'edDup', text: '⧉', tip: 'Duplicate: a copy right after the selection (Ctrl+D)' },
      },
    ],
    run: duplicateSelection,
  });
  addCommand({
    id: 'edit.delete',
    label: 'Delete',
    keys: ['Delete', 'Backspace'],
    hint: 'Del',
    enabled: hasSelection,
    place: [
      { group: 'edit.clipboard' },
      { button: { row: CLIPBOARD, id: 'edDelete', text: '🗑', tip: 'Delete (Del)' } },
    ],
    run: deleteSelection,
  });
  addCommand({
    id: 'edit.selectAll',
    label: 'Select all',
    keys: ['Ctrl+A'],
    place: [{ group: 'edit.select' }],
    run: selectAll,
  });
  addCommand({
    id: 'edit.split',
    label: 'Split at playhead',
    keys: ['S'],
    place: [
      { group: 'edit.select' },
      {
        button: {
          row: CUTS,
          id: 'edSplitHere',
          text: '┆',
          tip: 'Split at the playhead (S): cuts the selected clips (or every clip under the playhead) in two',
        },
      },
    ],
    run: splitAtPlayhead,
  });
  addCommand({
    id: 'edit.group',
    label: 'Group selected clips',
    keys: ['Ctrl+G'],
    enabled: () => editor.selection.size >= 2,
    place: [
      { group: 'edit.select' },
      {
        button: {
          row: CUTS,
          id: 'edGroup',
          text: '⊞',
          tip: 'Group the selected clips so they move together (Ctrl+G)',
        },
      },
    ],
    run: groupSelection,
  });
  addCommand({
    id: 'edit.ungroup',
    label: 'Ungroup',
    keys: ['Ctrl+Shift+G'],
    enabled: () => selectedClips().some((c) => c.group !== undefined),
    place: [
      { group: 'edit.select' },
      { button: { row: CUTS, id: 'edUngroup', text: '⊟', tip: 'Ungroup (Ctrl+Shift+G)' } },
    ],
    run: ungroupSelection,
  });
  addCommand({
    id: 'edit.clearSelection',
    label: 'Clear the selection',
    keys: ['Escape'],
    // The key handling closes the menus before any command runs.
    run: () => {
      editor.selection.clear();
      afterEdit({ selection: true });
    },
  });
}
