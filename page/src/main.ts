// The editor page's start. The model took its defaults as its modules loaded; here the parts of
// the page register into the edit hook and the start order, then the start runs step by step.

import { desktop } from '../desktop';
import { followEdits, followStretches } from './audio/playback';
import { syncStemGroups } from './audio/sharedTiming';
import { provideSourceHooks } from './audio/sourceHooks';
import { requestStretch } from './audio/stretchQueue';
import { provideProjectDialogs } from './edit/projectDialogs';
import { okToClose, okToLeave, openProjectPath, projectFlow } from './edit/projectLife';
import { offerRecovery } from './edit/recovery';
import { AUTOSAVE_INTERVAL_MS, autosave, clearAutosave, readAutosaveAtStart } from './model/autosave';
import { addAllCommands } from './commandSet';
import { clipboardChanged } from './edit/clipboard';
import { onAfterEdit, onStart, startEditor } from './model/lifecycle';
import { showMessagesOn } from './model/messages';
import { stemDir } from './model/stemTiming';
import { dirtyChanged, session, setDirty } from './model/session';
import { installTestHook } from './testHook';
import { setUpCommandButtons, updateEditTools } from './ui/commandButtons';
import { openLaneOrClipMenu, openTrackMenu } from './ui/contextMenus';
import { listenToKeys } from './ui/keyboard';
import { setUpMenubar } from './ui/menubar';
import { setUpModeLists } from './ui/modeLists';
import { openBeatmapper } from './ui/beatMapper';
import { providePanelHooks } from './ui/panelHooks';
import { setUpPanelSizes } from './ui/panelSizes';
import { provideTimelineHooks } from './ui/timelineHooks';
import { updateEmptyHint } from './ui/emptyHint';
import { renderLibrary, setUpLibraryPanel, updateLibRow } from './ui/libraryPanel';
import { isPreviewed } from './ui/libraryPreview';
import { activeLibChanged } from './ui/libraryState';
import { projectDialogs } from './ui/projectDialogs';
import { followProps, renderProps } from './ui/propertiesPanel';
import { showProjectTitle } from './ui/projectTitle';
import { followFx } from './ui/effectsPanel';
import { followHeaders, renderHeaders } from './ui/trackHeaders';
import { installTimeline } from './ui/timeline';
import { showStatus } from './ui/status';
import { showToast } from './ui/toast';
import { setUpMasterStrip } from './ui/masterStrip';
import { setUpTransport } from './ui/transport';
import { midiSource } from './bridge/midiAccess';
import { provideMidiSource, startMidi } from './ui/midi';
import { followDeviceChanges } from './audio/microphone';
import { setTakeLayer } from './ui/drawTimeline';
import { drawLiveTake } from './ui/liveTake';
import { followPlaybackForTakes } from './ui/recording';

installTestHook();
showMessagesOn({ toast: showToast, status: showStatus });
dirtyChanged.listen(showProjectTitle);
// A saved project needs no autosave record (nothing is deleted while autosave is disarmed).
dirtyChanged.listen((unsaved) => {
  if (!unsaved) clearAutosave();
});
onAfterEdit('emptyHint', updateEmptyHint);
provideProjectDialogs(projectDialogs);
followEdits();
followStretches();
followPlaybackForTakes();
followDeviceChanges();
setTakeLayer(drawLiveTake);
followProps();
followHeaders();
followFx();
provideSourceHooks({
  requestStretch,
  stemDir,
  syncStemGroups,
  renderLibrary,
  updateLibRow,
  isPreviewed,
  // The reopen button is a command button: it follows with the others.
  updateReopenButton: updateEditTools,
});

onStart('setUp', () => setUpLibraryPanel(document.getElementById('library')!));
activeLibChanged.listen(() => renderProps());

addAllCommands();
provideMidiSource(midiSource(desktop && { mode: desktop.mode, transport: desktop }, globalThis.navigator));
onStart('setUp', startMidi);
listenToKeys();
providePanelHooks({ updateEditTools, openTrackMenu, openBeatmapper: (src) => void openBeatmapper(src) });
provideTimelineHooks({ openLaneMenu: openLaneOrClipMenu });
clipboardChanged.listen(updateEditTools);

onStart('setUp', () => {
  const element = (id: string) => document.getElementById(id)!;
  setUpPanelSizes(element('headerHandle'), element('bottomSplitter'));
  setUpMenubar(element('menubar'));
  setUpModeLists(element('modeLists'));
  setUpCommandButtons();
});

onStart('session', () => {
  readAutosaveAtStart();
  setInterval(() => autosave(), AUTOSAVE_INTERVAL_MS);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) autosave();
  });
  desktop?.onClose(() => session.unsaved, okToClose);
});

onStart('firstDraw', () => {
  installTimeline();
  setDirty(false);
  setUpTransport();
  setUpMasterStrip();
  renderHeaders();
  renderProps();
});

onStart('recover', () => projectFlow(offerRecovery, { queue: true }));

onStart('startupFile', async () => {
  const file = await desktop?.startupFile();
  if (!file) return;
  await projectFlow(
    async () => {
      if (await okToLeave('opening another project')) await openProjectPath(file);
    },
    { queue: true },
  );
});

void startEditor();
