// The editor page's start. The model took its defaults as its modules loaded; here the parts of
// the page register into the edit hook and the start order, then the start runs step by step.

import { desktop } from '../desktop';
import { updateReopenButton } from './audio/libraryFolders';
import { onAfterEdit, onStart, startEditor } from './model/lifecycle';
import { updateEmptyHint } from './ui/emptyHint';
import { showMessagesOn, toast } from './model/messages';
import { showStatus } from './ui/status';
import { showToast } from './ui/toast';

showMessagesOn({ toast: showToast, status: showStatus });
onAfterEdit('emptyHint', updateEmptyHint);

onStart('firstDraw', updateReopenButton);

onStart('session', () => {
  // Until changes are tracked there is never anything unsaved to ask about on close.
  desktop?.onClose(
    () => false,
    async () => true,
  );
});

onStart('startupFile', async () => {
  const file = await desktop?.startupFile();
  if (file) toast(`Started with ${file}`);
});

void startEditor();
