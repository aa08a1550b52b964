// What the library's buttons, row menu and the editor's menus do with songs: add files, reopen
// the last folder, put a song on the timeline; the row menu's entries.

import { copyFileLocation, showInFolder } from './fileLocation';
import { isPreviewing, togglePreview } from './libraryPreview';
import { SEPARATOR, type MenuEntry } from './menu';
import { AUDIO_EXTENSIONS, isAudioName } from '../audio/audioFiles';
import { addFilesToLibrary } from '../audio/library';
import { reopenableFolder, scanFolderIntoLibrary } from '../audio/libraryFolders';
import { addSourceClip } from '../edit/placeClip';
import { editor } from '../model/editor';
import { state } from '../model/project';
import type { Source } from '../model/source';

let picker: HTMLInputElement | null = null;

function filePicker(): HTMLInputElement {
  if (picker) return picker;
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.accept = AUDIO_EXTENSIONS.map((ext) => `.${ext}`).join(',');
  input.hidden = true;
  input.addEventListener('change', () => {
    const files = Array.from(input.files ?? []).filter((file) => isAudioName(file.name));
    // Emptied so that picking the same files again is a change too.
    input.value = '';
    if (files.length > 0) addFilesToLibrary(files.map((file) => ({ file, path: file.name })));
  });
  document.body.appendChild(input);
  picker = input;
  return input;
}

/** "+ Files", "Add music files…": picked audio files join the library, nothing else. */
export function addMusicFiles(): void {
  filePicker().click();
}

/** The reopen button: the last library folder becomes the library again. */
export function reopenLastFolder(): void {
  const folder = reopenableFolder();
  if (folder) void scanFolderIntoLibrary(folder);
}

/** A double-click on a row: the song on a new track at the bottom, at the playhead. */
export function addSongAtPlayhead(src: Source): Promise<unknown> {
  return addSourceClip(src, editor.playhead, state.tracks.length);
}

/** A row's right-click menu: place, preview, and where the file lies on disk. */
export function libraryRowMenu(src: Source): MenuEntry[] {
  return [
    { label: 'Add to the timeline at the playhead', run: () => void addSongAtPlayhead(src) },
    { label: isPreviewing(src) ? 'Stop preview' : 'Preview', run: () => void togglePreview(src) },
    SEPARATOR,
    { label: 'Show in folder', run: () => void showInFolder(src) },
    { label: 'Copy file location', run: () => void copyFileLocation(src) },
  ];
}
