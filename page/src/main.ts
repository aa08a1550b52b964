// The editor page's start: the empty frame on an "Untitled" project, wired to the host.

import { desktop } from '../desktop';

function byId<T extends HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`The page has no element #${id}`);
  return element as T;
}

async function start(): Promise<void> {
  const status = byId<HTMLSpanElement>('status');
  if (!desktop) return;
  // Until there is a project model, there are never unsaved changes to ask about.
  desktop.onClose(
    () => false,
    async () => true,
  );
  const file = await desktop.startupFile();
  if (file) status.textContent = `Started with ${file}`;
}

start().catch((error: unknown) => {
  console.error('The editor could not start:', error);
});
