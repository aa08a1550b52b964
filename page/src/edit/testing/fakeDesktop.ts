// A desktop host in memory for the project workflows' tests under Node: files with sizes and
// times, the host's folder listing and copy rules, and pickers answered in order from a script.
// Tests install it in place of the bridge with
//   vi.mock('../../desktop', async (real) => ({ ...(await real()), ...(await import('./testing/fakeDesktop')).bridge }));

import { basename, dirname, join } from '../../bridge/paths';
import type { FileInfo, FolderEntry } from '../../bridge/files';

interface StoredFile {
  bytes: Uint8Array;
  modified: number;
}

type Picker = 'pick_save_path' | 'pick_open_file' | 'pick_folder';

/** Where the fake host keeps recordings and bounces. */
export const MEDIA_ROOT = '/home/me/Music/Kalvoren Stems';

const AUDIO = /\.(?:mp3|wav|ogg|oga|flac|m4a|aac|aif|aiff|opus|webm)$/i;

export class FakeDesktop {
  readonly files = new Map<string, StoredFile>();
  /** Stems the host hands back by their saved path. */
  readonly stemStore = new Map<string, Uint8Array>();
  /** What each picker answers, in order; a picker shown with nothing left fails the test. */
  readonly picks: Array<{ dialog: Picker; answer: string | null }> = [];
  /** The pickers shown, with the suggested name of save pickers. */
  readonly shown: Array<{ dialog: Picker; suggested?: string }> = [];
  /** Paths whose save fails, with the reason. */
  readonly refuseSave = new Map<string, string>();

  reset(): void {
    this.files.clear();
    this.stemStore.clear();
    this.picks.length = 0;
    this.shown.length = 0;
    this.refuseSave.clear();
  }

  /** A file of `size` bytes (their value is the size's low byte, so files of one size are alike). */
  put(path: string, size: number, modified = 1_700_000_000_000): void {
    this.files.set(path, { bytes: new Uint8Array(size).fill(size & 0xff), modified });
  }

  #pick(dialog: Picker, suggested?: string): string | null {
    this.shown.push(suggested === undefined ? { dialog } : { dialog, suggested });
    const next = this.picks.shift();
    if (!next || next.dialog !== dialog) throw new Error(`unexpected ${dialog}`);
    return next.answer;
  }

  async pickSavePath(suggested: string): Promise<string | null> {
    return this.#pick('pick_save_path', suggested);
  }

  async pickOpenFile(): Promise<string | null> {
    return this.#pick('pick_open_file');
  }

  async pickFolder(): Promise<string | null> {
    return this.#pick('pick_folder');
  }

  async fileInfo(path: string): Promise<FileInfo | null> {
    const file = this.files.get(path);
    return file ? { size: file.bytes.byteLength, modified: file.modified } : null;
  }

  async readFile(path: string): Promise<ArrayBuffer> {
    const file = this.files.get(path);
    if (!file) throw new Error(`Could not read ${path}: No such file or directory`);
    return file.bytes.slice().buffer;
  }

  async readText(path: string): Promise<string> {
    return new TextDecoder().decode(await this.readFile(path));
  }

  async saveFile(path: string, data: Uint8Array | Blob): Promise<void> {
    const refused = this.refuseSave.get(path);
    if (refused) throw new Error(refused);
    const bytes = data instanceof Blob ? new Uint8Array(await data.arrayBuffer()) : new Uint8Array(data);
    this.files.set(path, { bytes, modified: Date.now() });
  }

  /** As the host copies: a same-size file of the name is reused, another one gets a number. */
  async copyInto(from: string, dir: string): Promise<string> {
    const source = this.files.get(from);
    if (!source) throw new Error(`Could not read ${from}: No such file or directory`);
    const name = basename(from);
    const dot = name.lastIndexOf('.');
    const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    for (let n = 1; ; n++) {
      const candidate = n === 1 ? name : `${stem} (${n})${ext}`;
      const there = this.files.get(join(dir, candidate));
      if (!there) this.files.set(join(dir, candidate), { ...source });
      if (!there || there.bytes.byteLength === source.bytes.byteLength) return candidate;
    }
  }

  async scanFolder(path: string): Promise<FolderEntry[]> {
    const prefix = `${path}/`;
    const entries = [...this.files.entries()].filter(([at]) => at.startsWith(prefix) && AUDIO.test(at));
    if (entries.length === 0 && ![...this.files.keys()].some((at) => dirname(at).startsWith(path))) {
      throw new Error(`Folder not found: ${path}`);
    }
    return entries.map(([at, file]) => ({
      path: at,
      rel: at.slice(prefix.length),
      name: basename(at),
      size: file.bytes.byteLength,
      modified: file.modified,
    }));
  }

  readonly stems = {
    byPath: async (path: string): Promise<ArrayBuffer | null> => this.stemStore.get(path)?.slice().buffer ?? null,
    /** Saved as MEDIA_ROOT/{kind}/{name}.wav; a refused path fails as the host's save would. */
    saveMedia: async (kind: string, name: string, data: Uint8Array | Blob): Promise<string> => {
      const path = `${MEDIA_ROOT}/${kind}/${name}.wav`;
      await this.saveFile(path, data);
      return path;
    },
  };
}

export const fakeDesktop = new FakeDesktop();

/** The bridge module's exports that the fake replaces. */
export const bridge = { desktop: fakeDesktop };
