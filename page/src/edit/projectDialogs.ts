// The questions the project workflows ask. The interface shows them as panels in the page and
// provides them here when it sets up; tests provide answers of their own.

export type SaveChangesAnswer = 'save' | 'discard' | 'cancel';
export type MediaAnswer = 'copy' | 'no' | 'cancel';
export type ReplaceAnswer = 'replace' | 'keep' | 'cancel';
export type RecoverAnswer = 'recover' | 'discard';

/** A question about copying songs into the project folder. */
export interface MediaQuestion {
  readonly title: string;
  readonly text: string;
  /** The label of the button that copies. */
  readonly yes: string;
  readonly no: string;
}

export interface MissingSong {
  readonly name: string;
  /** The library folder it came from. */
  readonly folder: string | null;
}

/** What the locate dialog shows and does while it is open. */
export interface LocateSession {
  /** The songs not found yet; the dialog closes by itself when none are left. */
  missing(): readonly MissingSong[];
  /** "Find in a folder…": the user picks a folder, which is searched for the missing songs. */
  searchFolder(): Promise<void>;
}

export interface ProjectDialogs {
  /** `before` completes "Save them before …?": "closing", "opening another project", … */
  askSaveChanges(before: string): Promise<SaveChangesAnswer>;
  askMedia(question: MediaQuestion): Promise<MediaAnswer>;
  /** The files that already exist, by name. */
  askReplace(names: readonly string[]): Promise<ReplaceAnswer>;
  /** Resolves when the dialog closed: nothing is missing any more, or "Open without them". */
  locateMissing(session: LocateSession): Promise<void>;
  askRecover(text: string): Promise<RecoverAnswer>;
}

let provided: ProjectDialogs | null = null;

/** Installs the dialogs; the returned function removes them again. */
export function provideProjectDialogs(dialogs: ProjectDialogs): () => void {
  provided = dialogs;
  return () => {
    if (provided === dialogs) provided = null;
  };
}

export function projectDialogs(): ProjectDialogs {
  if (!provided) throw new Error('The project dialogs were not set up');
  return provided;
}
