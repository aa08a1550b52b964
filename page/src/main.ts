// The editor page's start. The model took its defaults as its modules loaded; here the parts of
// the page register into the edit hook and the start order, then the start runs step by step.

import { desktop } from '../desktop';
import { updateReopenButton } from './audio/libraryFolders';
import { syncStemGroups } from './audio/sharedTiming';
import { provideSourceHooks } from './audio/sourceHooks';
import { requestStretch } from './audio/stretchQueue';
import { onAfterEdit, onStart, startEditor } from './model/lifecycle';
import { showMessagesOn, toast } from './model/messages';
import { stemDir } from './model/stemTiming';
import { dirtyChanged, setDirty } from './model/session';
import { installTestHook } from './testHook';
import { updateEmptyHint } from './ui/emptyHint';
import { showProjectTitle } from './ui/projectTitle';
import { showStatus } from './ui/status';
import { showToast } from './ui/toast';

installTestHook();
showMessagesOn({ toast: showToast, status: showStatus });
dirtyChanged.listen(showProjectTitle);
onAfterEdit('emptyHint', updateEmptyHint);
provideSourceHooks({ requestStretch, stemDir, syncStemGroups });

onStart('session', () => {
  // Until projects are saved there is never anything unsaved to ask about on close.
  desktop?.onClose(
    () => false,
    async () => true,
  );
});

onStart('firstDraw', () => {
  setDirty(false);
  updateReopenButton();
});

onStart('startupFile', async () => {
  const file = await desktop?.startupFile();
  if (file) toast(`Started with ${file}`);
});

void startEditor();
