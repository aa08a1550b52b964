// The page side of the bridge: every file, dialog and tool the editor uses goes through here.
// `desktop` is null when the page runs without the host.

import { findBridge, headerValue, HostError, Transport, type BridgeAccess } from './src/bridge/transport';

export { HostError };

declare global {
  // The host calls this when the user asks to close the window: true holds the close.
  var wavelornCloseRequested: (() => boolean) | undefined;
}

export interface Desktop {
  readonly mode: BridgeAccess['mode'];
  appVersion(): Promise<string>;
  startupFile(): Promise<string | null>;
  /** A message box with OK. */
  notice(message: string): Promise<void>;
  /** A message box with OK and Cancel; true only for OK. */
  question(message: string): Promise<boolean>;
  /**
   * The close negotiation: without changes the window closes at once; otherwise the close is
   * held, okToClose() is awaited, and on true the window is destroyed.
   */
  onClose(hasChanges: () => boolean, okToClose: () => Promise<boolean>): void;
  /** A command with named arguments, for the services built on the bridge. */
  call(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** A command with a raw body; header values are percent-encoded here. */
  callRaw(command: string, body: BodyInit, headers: Record<string, string>): Promise<unknown>;
}

function asText(value: unknown, command: string): string {
  if (typeof value !== 'string') throw new TypeError(`${command} answered ${JSON.stringify(value)}, not text`);
  return value;
}

function makeDesktop(access: BridgeAccess): Desktop {
  const transport = new Transport(access);
  const call = (command: string, args?: Record<string, unknown>) => transport.call(command, args);

  function onClose(hasChanges: () => boolean, okToClose: () => Promise<boolean>): void {
    if (access.mode === 'browser') {
      // A browser tab cannot ask its own question on close: it can only ask to stay.
      addEventListener('beforeunload', (event) => {
        if (hasChanges()) event.preventDefault();
      });
      return;
    }
    globalThis.wavelornCloseRequested = () => {
      if (!hasChanges()) return false;
      okToClose().then(
        async (ok) => {
          if (ok) await call('destroy_window');
        },
        (error: unknown) => console.error('Closing was cancelled:', error),
      );
      return true;
    };
  }

  return {
    mode: access.mode,
    appVersion: async () => asText(await call('app_version'), 'app_version'),
    startupFile: async () => {
      const path = await call('startup_file');
      return path === null ? null : asText(path, 'startup_file');
    },
    notice: async (message) => {
      await call('message_notice', { message });
    },
    question: async (message) => (await call('message_question', { message })) === true,
    onClose,
    call,
    callRaw: (command, body, headers) =>
      transport.callRaw(
        command,
        body,
        Object.fromEntries(Object.entries(headers).map(([name, value]) => [name, headerValue(value)])),
      ),
  };
}

const access = findBridge();
export const desktop: Desktop | null = access ? makeDesktop(access) : null;
