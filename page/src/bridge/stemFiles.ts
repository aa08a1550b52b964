// Files the program keeps under the stems root: stems read back by their saved path, and
// recordings and bounces saved under a free name.

import { asBytes, asText } from './answers';
import { saveFile, type FileData } from './files';
import type { Commands } from './transport';

/** "Recordings" for voice-over takes; any other kind is a bounce. */
export type MediaKind = 'Recordings' | 'Bounces';

export interface StemFileFunctions {
  /** The bytes of a stem (or recording, bounce) by the path a project saved; null when it cannot be had. */
  byPath(path: string): Promise<ArrayBuffer | null>;
  /** Saves a new WAV file under a free name made from `name`; answers its path. */
  saveMedia(kind: MediaKind, name: string, data: FileData): Promise<string>;
}

export function stemFiles(transport: Commands): StemFileFunctions {
  return {
    byPath: async (path) => {
      try {
        return asBytes(await transport.call('stem_by_path', { path }), 'stem_by_path');
      } catch {
        // Missing stems are a normal state of an old project; the caller shows its own message.
        return null;
      }
    },
    saveMedia: async (kind, name, data) => {
      const path = asText(await transport.call('media_path', { kind, name }), 'media_path');
      try {
        await saveFile(transport, path, data);
      } catch (error) {
        // The reserved name would stay as an empty file that looks like a broken song.
        await transport.call('media_release', { path }).catch(() => undefined);
        throw error;
      }
      return path;
    },
  };
}
