// Every command of the editor, added to the registry that the menus, the buttons and the keys
// read. A feature's commands join here with one call (docs/commands.md).

import { addAddonCommands } from './tools/addonCommands';
import { addAiCommands } from './tools/aiCommands';
import { addBounceCommands } from './tools/bounce';
import { addRiderCommands } from './tools/vocalRide';
import { addBeatMapperCommands } from './ui/beatMapper';
import { addClipCommands } from './ui/clipCommands';
import { addEditCommands } from './ui/editCommands';
import { addExportCommands } from './ui/exportDialog';
import { addFileCommands } from './ui/fileCommands';
import { addHelpCommands } from './ui/helpOverlay';
import { addLibraryCommands } from './ui/libraryCommands';
import { addMidiCommands } from './ui/midiDialog';
import { addPlayCommands } from './ui/playCommands';
import { addRecordingCommands } from './ui/recordingCommands';
import { addTempoCommands } from './ui/tempoCommands';
import { addTrackCommands } from './ui/trackCommands';
import { addViewCommands } from './ui/viewCommands';

export function addAllCommands(): void {
  addFileCommands();
  addLibraryCommands();
  // Before Export: its button comes first in their row.
  addMidiCommands();
  addExportCommands();
  addEditCommands();
  addClipCommands();
  addTrackCommands();
  addTempoCommands();
  addBeatMapperCommands();
  addPlayCommands();
  addRecordingCommands();
  addViewCommands();
  addHelpCommands();
  addAddonCommands();
  addAiCommands();
  addRiderCommands();
  addBounceCommands();
}
