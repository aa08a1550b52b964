// What the voice tools share: the run inside its dialog (busy, the outcome in the dialog and a
// toast), sending the whole song with its progress, reading a result back through the host, and
// placing one result on a new track under the clip.

import { basename, desktop } from '../../desktop';
import type { KeyRecord } from '../audio/musicalKey';
import { toast } from '../model/messages';
import type { Clip } from '../model/project';
import type { Source } from '../model/source';
import { stemDir } from '../model/stemTiming';
import { messageOf, offerAddon } from './addons';
import type { ToolDialog } from './toolDialog';
import { toolProgress, type ProgressView } from './toolProgress';
import { placeDecoded, resultSource } from './toolResults';
import { beginRun, songName, songOf, songWavBytes, type ToolRun } from './toolRun';

export const NEEDS_DESKTOP = 'The voice tools work in the Wavelorn desktop program';
export const UNREADABLE = 'the result could not be read';

/**
 * Runs `work` as the dialog's one run: its start button is off meanwhile; the text it answers, or
 * the failure's message, shows in the dialog and as a toast.
 */
export async function runInDialog(card: ToolDialog, work: () => Promise<string>): Promise<void> {
  card.setBusy(true);
  try {
    const text = await work();
    card.done(text);
    toast(text);
  } catch (error) {
    const message = messageOf(error);
    card.done(message);
    toast(message);
  } finally {
    card.setBusy(false);
  }
}

/** Sends the whole song to a voice tool through `call` (with the song's stems folder, or ""), showing its progress. */
export async function sendSong<T>(
  card: ProgressView,
  label: string,
  run: ToolRun,
  call: (wav: Uint8Array<ArrayBuffer>, folder: string) => Promise<T>,
): Promise<T> {
  card.progress(null, 'Preparing the song…');
  const wav = await songWavBytes(run.src);
  const progress = toolProgress(card, label);
  try {
    await progress.show();
    return await call(wav, stemDir(run.src) ?? '');
  } finally {
    progress.stop();
  }
}

/** A result file as a library song "{kind}/{file name}" beside the original's stems. */
export async function voiceResultSource(
  run: ToolRun,
  path: string,
  kind: string,
  key?: KeyRecord | null,
): Promise<Source> {
  const bytes = await desktop!.stems.byPath(path);
  if (!bytes) throw new Error(UNREADABLE);
  const name = basename(path);
  return resultSource(run.src, {
    bytes,
    name,
    libraryPath: `${kind}/${name}`,
    serverPath: path,
    stemOf: stemDir(run.src),
    ...(key === undefined ? {} : { key }),
  });
}

/** Puts one result on a new track under the clip; answers whether it was placed. */
export async function placeVoice(
  run: ToolRun,
  result: Source,
  model: string,
  mute: boolean,
  trackName = `Voice (${model})`,
  color = '#e07ad8',
): Promise<boolean> {
  const placed = await placeDecoded(run, [{ name: trackName, color, src: result }], mute);
  return placed.length > 0;
}

export interface VocalOptions {
  /** Where the run's progress shows. */
  readonly card: ProgressView;
  /** What the progress says the tool is doing ("Cleaning up"). */
  readonly label: string;
  /** The tool call; answers the file it wrote. */
  readonly call: (wav: Uint8Array<ArrayBuffer>, folder: string) => Promise<{ readonly path: string | null }>;
  readonly trackName: string;
  readonly color: string;
  readonly mute: boolean;
  /** The result keeps the original's key (default); otherwise it is detected. */
  readonly keepKey?: boolean;
}

/** Runs a voice tool on the clip's song and places its result ("Processed/{file name}"). */
export async function processVocalClip(
  clip: Clip,
  options: VocalOptions,
): Promise<{ src: Source; s: Source; res: { readonly path: string | null }; placed: boolean }> {
  const src = songOf(clip);
  if (!src) throw new Error('The clip has no song');
  const run = beginRun(clip, src);
  const res = await sendSong(options.card, options.label, run, options.call);
  if (!res.path) throw new Error(UNREADABLE);
  const s = await voiceResultSource(
    run,
    res.path,
    'Processed',
    (options.keepKey ?? true) ? (src.key ?? null) : undefined,
  );
  const placed = await placeVoice(run, s, '', options.mute, options.trackName, options.color);
  return { src, s, res, placed };
}

/**
 * Opens a voice tool's dialog on the clip's song, unless a run of it goes on: then `prepare`
 * fills the controls for the song and the add-on offer shows when the voice tools cannot run.
 * Answers the song, or null when there is none or no desktop program.
 */
export async function openVoiceTool(
  card: ToolDialog,
  clip: Clip,
  reopen: () => void,
  prepare: (src: Source) => void = () => {},
): Promise<Source | null> {
  const src = songOf(clip);
  if (!src) return null;
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return null;
  }
  void card.show(songName(src));
  if (card.busy) return src;
  prepare(src);
  card.info.textContent = '';
  try {
    const status = await desktop.voice.status();
    if (!status.available) offerAddon(card.info, status, reopen);
  } catch (error) {
    card.info.textContent = messageOf(error);
  }
  return src;
}
