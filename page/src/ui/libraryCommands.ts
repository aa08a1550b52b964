// The library's commands: the header's buttons (open a folder, reopen the last one, add files,
// the match filter), "Add music files…" in the File menu, and the row menu's entries (put the song
// on the timeline, preview it, and the song's file items shared with the clips' File ▸).

import { addCommand, type Invocation } from './commands';
import { LIBRARY_ADD_ROW, LIBRARY_FILTER_ROW, libMatchesOn, libMatchRef, toggleMatches } from './libraryPanel';
import { matchButtonTitle } from './libraryMatch';
import { isPreviewing, togglePreview } from './libraryPreview';
import { activeLibrarySong } from './libraryState';
import { AUDIO_EXTENSIONS, isAudioName } from '../audio/audioFiles';
import { addFilesToLibrary } from '../audio/library';
import { openFolder, reopenableFolder, scanFolderIntoLibrary } from '../audio/libraryFolders';
import { addSongAtPlayhead } from '../edit/placeClip';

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

/** The song a row's menu was opened for; from elsewhere, the active library song. */
const songOf = (how: Invocation) => how.song ?? activeLibrarySong();

const reopenName = () => reopenableFolder()?.name ?? '';

export function addLibraryCommands(): void {
  addCommand({
    id: 'file.openFolder',
    label: 'Open a music folder…',
    place: [
      { group: 'file.library' },
      { button: { row: LIBRARY_ADD_ROW, id: 'libOpen', text: '📁 Open folder', tip: '' } },
    ],
    run: () => void openFolder(),
  });
  addCommand({
    id: 'library.reopen',
    label: () => `Reopen the folder "${reopenName()}"`,
    shown: () => reopenableFolder() !== null,
    place: [
      {
        button: {
          row: LIBRARY_ADD_ROW,
          id: 'libReopen',
          text: () => `↻ ${reopenName()}`,
          tip: () => `Reopen the folder "${reopenName()}"`,
        },
      },
    ],
    run: reopenLastFolder,
  });
  addCommand({
    id: 'library.addFiles',
    label: 'Add music files…',
    place: [{ group: 'file.library' }, { button: { row: LIBRARY_ADD_ROW, id: 'libFiles', text: '+ Files', tip: '' } }],
    run: addMusicFiles,
  });
  addCommand({
    id: 'library.matches',
    label: 'Show matches',
    checked: () => libMatchesOn,
    place: [
      {
        button: {
          row: LIBRARY_FILTER_ROW,
          id: 'libMatch',
          text: '≈ Show matches',
          tip: () => matchButtonTitle(libMatchesOn, libMatchRef),
        },
      },
    ],
    run: toggleMatches,
  });
  addCommand({
    id: 'library.addAtPlayhead',
    label: 'Add to the timeline at the playhead',
    place: [{ group: 'library.row' }],
    run: (how) => {
      const src = songOf(how);
      if (src) void addSongAtPlayhead(src);
    },
  });
  addCommand({
    id: 'library.preview',
    // A row's right-click makes its song the active one first, so the label speaks of that song.
    label: () => {
      const src = activeLibrarySong();
      return src && isPreviewing(src) ? 'Stop preview' : 'Preview';
    },
    place: [{ group: 'library.row' }],
    run: (how) => {
      const src = songOf(how);
      if (src) void togglePreview(src);
    },
  });
}
