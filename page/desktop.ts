// The page side of the bridge: every file, dialog and tool the editor uses goes through here.
// `desktop` is null when the page runs without the host.

import { addonFunctions } from './src/bridge/addons';
import { asText } from './src/bridge/answers';
import { fileFunctions, type FileFunctions } from './src/bridge/files';
import { basename, dirname, join } from './src/bridge/paths';
import { stemFiles } from './src/bridge/stemFiles';
import { stemFunctions } from './src/bridge/stems';
import { encodeHeaders, findBridge, HostError, Transport, type BridgeAccess } from './src/bridge/transport';
import { voiceFunctions } from './src/bridge/voice';

export { HostError, basename, dirname, join };
export type { FileData, FileInfo, FolderEntry, LinkName } from './src/bridge/files';
export type { MediaKind } from './src/bridge/stemFiles';
export type { AddonKind, ToolStatus } from './src/bridge/addons';
export type { VoiceModel, VoiceScale, VoiceStatus } from './src/bridge/voice';

declare global {
  // The host calls this when the user asks to close the window: true holds the close.
  var wavelornCloseRequested: (() => boolean) | undefined;
}

/**
 * The services' groups of functions, each the union of its modules' functions. A service adds
 * its module to its group here.
 */
function serviceGroups(transport: Transport) {
  return {
    stems: { ...stemFunctions(transport), ...stemFiles(transport) },
    voice: voiceFunctions(transport),
    addons: addonFunctions(transport),
  };
}

type ServiceGroups = ReturnType<typeof serviceGroups>;

export interface Desktop extends FileFunctions, ServiceGroups {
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
  dirname(p: string): string;
  join(dir: string, name: string): string;
  basename(p: string): string;
  /** A command with named arguments, for the services built on the bridge. */
  call(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** A command with a raw body; header values are percent-encoded here. */
  callRaw(command: string, body: BodyInit, headers: Record<string, string>): Promise<unknown>;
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
    ...fileFunctions(transport),
    ...serviceGroups(transport),
    dirname,
    join,
    basename,
    call,
    callRaw: (command, body, headers) => transport.callRaw(command, body, encodeHeaders(headers)),
  };
}

const access = findBridge();
export const desktop: Desktop | null = access ? makeDesktop(access) : null;

/**
 * A file on disk, read only when its bytes are needed (a music folder can hold thousands of
 * songs). Shaped like the web's File (name, size, lastModified, arrayBuffer()), so that files the
 * user drops and files the host lists are handled alike.
 */
export class DesktopFile {
  constructor(
    /** Full path. */
    readonly path: string,
    readonly name: string,
    /** Bytes. */
    readonly size: number,
    /** Milliseconds since 1970, as the host reports it. */
    readonly lastModified: number,
  ) {}

  /** A file of a folder listing. */
  static fromEntry(entry: { path: string; name: string; size: number; modified: number }): DesktopFile {
    return new DesktopFile(entry.path, entry.name, entry.size, entry.modified);
  }

  /** The whole file, through the host's `read_file`. */
  arrayBuffer(): Promise<ArrayBuffer> {
    if (!desktop) return Promise.reject(new Error(`${this.name} can only be read in the desktop program`));
    return desktop.readFile(this.path);
  }
}
