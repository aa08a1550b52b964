// Exporting the mix: the whole project or the loop region rendered once, mastered or normalised,
// encoded and saved as one file or as one file per track of a DJ mix; and the markers saved as a
// track list or cue sheet. The export dialog drives these; an export in progress stops at its next
// step when the dialog is closed, and writes nothing more.

import { basename, desktop, join } from '../../desktop';
import { FORMATS, type FormatKey } from '../audio/exportFormats';
import { exportFileName, megabytes, type ExportSettings } from '../audio/exportSettings';
import { masterBuffer } from '../audio/mastering';
import { masterReport, type MasterResult } from '../audio/masterReport';
import { encodeMp3Async } from '../audio/mp3Encoding';
import { renderMix } from '../audio/offlineRender';
import { encodeAiff } from '../audio/aiffFile';
import { encodeWav } from '../audio/wavFile';
import { editor } from '../model/editor';
import { projectEnd } from '../model/extent';
import { toast } from '../model/messages';
import { freeName } from '../model/freeName';
import { fxTail } from '../model/mixer';
import { state } from '../model/project';
import { beatToSec, bpmAt } from '../model/tempoMap';
import {
  cueSheetText,
  splitTracks,
  trackFileName,
  trackListEntries,
  trackListText,
  type CueFile,
  type TrackEntry,
  type TrackSpan,
} from '../model/trackList';
import type { Beats, Sec } from '../model/units';
import { projectDialogs } from './projectDialogs';

export const NEEDS_DESKTOP_TO_EXPORT = 'Exports are saved by the Wavelorn desktop program';

// Normalize brings the loudest sample to -0.3 dBFS.
const NORMALIZE_DB = -0.3;

/** What an export in progress tells the dialog, and asks it. */
export interface ExportProgress {
  show(text: string): void;
  /** True once the dialog was closed: the export stops at its next step. */
  stopped(): boolean;
}

/** Thrown between steps of an export whose dialog was closed. */
class ExportStopped extends Error {}

/** The beats an export covers: the loop region when chosen and not empty (on or off), else the project. */
export function exportRange(range: ExportSettings['range']): { a: Beats; b: Beats } {
  const { loop } = editor;
  if (range === 'loop' && loop.end > loop.start) return { a: loop.start, b: loop.end };
  return { a: 0, b: projectEnd() };
}

/** Seconds of the range with the effects' tail: as long as the render. */
export function exportSeconds(a: Beats, b: Beats): Sec {
  return beatToSec(b) - beatToSec(a) + fxTail(state.tracks, bpmAt(0));
}

export function currentTrackEntries(): TrackEntry[] {
  return trackListEntries(state.markers, beatToSec);
}

/** The files a split export of the range writes. */
export function currentSplitTracks(a: Beats, b: Beats): TrackSpan[] {
  return splitTracks(currentTrackEntries(), a, b, beatToSec);
}

const CUE_TYPES: Readonly<Record<FormatKey, CueFile['type']>> = { wav: 'WAVE', aiff: 'AIFF', mp3: 'MP3' };

/** The last one-file export of the whole project in this run: the file a cue sheet belongs to. */
let lastWholeExport: CueFile | null = null;

/** The cue sheet's audio file: the last whole-project export of this run, else the remembered name and format. */
export function cueFile(settings: ExportSettings): CueFile {
  return lastWholeExport ?? { name: exportFileName(settings.name, settings.format), type: CUE_TYPES[settings.format] };
}

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function hostOrSay() {
  if (!desktop) toast(NEEDS_DESKTOP_TO_EXPORT);
  return desktop;
}

/** The mix, rendered once and mastered or normalised as chosen. */
interface FinishedMix {
  readonly channels: Float32Array[];
  readonly mastered: MasterResult | null;
  /** The loudest sample before normalising. */
  readonly peak: number;
  readonly normalized: boolean;
}

async function finishedMix(s: ExportSettings, a: Beats, b: Beats, progress: ExportProgress): Promise<FinishedMix> {
  const step = (text: string) => {
    if (progress.stopped()) throw new ExportStopped();
    progress.show(text);
  };
  step('Rendering mix…');
  const rendered = await renderMix(s.rate, a, b, (done) => progress.show(`Rendering mix… ${Math.round(done * 100)}%`));
  const channels = [rendered.getChannelData(0), rendered.getChannelData(1)];
  if (progress.stopped()) throw new ExportStopped();
  const mastered = await masterBuffer(channels, s.rate, s.master, s.masterStyle, (text) => progress.show(text));
  let peak = 0;
  for (const ch of channels) for (const x of ch) peak = Math.max(peak, Math.abs(x));
  const normalized = s.normalize && !mastered && peak > 0;
  if (normalized) {
    const scale = 10 ** (NORMALIZE_DB / 20) / peak;
    for (const ch of channels) for (let i = 0; i < ch.length; i++) ch[i]! *= scale;
  }
  return { channels, mastered, peak, normalized };
}

/** The mastering report, and the clipping hint when a clamping format cut the peaks off unasked. */
function afterword(s: ExportSettings, mix: FinishedMix): string {
  const clamps = !(s.format === 'wav' && s.bits === 32);
  const clipped = !mix.normalized && !mix.mastered && mix.peak > 1 && clamps;
  return masterReport(mix.mastered) + (clipped ? ' — the mix was clipping; try Normalize or Master' : '');
}

async function encode(s: ExportSettings, channels: Float32Array[], mp3Progress: (percent: number) => void) {
  if (s.format === 'mp3') return encodeMp3Async(channels, s.rate, s.kbps, (f) => mp3Progress(Math.round(f * 100)));
  return (s.format === 'wav' ? encodeWav : encodeAiff)(channels, s.rate, s.bits);
}

/**
 * One file of the range. Resolves with the message to show, or null when the user cancelled the
 * save dialog or closed the export dialog; throws when rendering, mastering, encoding or saving failed.
 */
export async function runExport(s: ExportSettings, progress: ExportProgress): Promise<string | null> {
  const host = hostOrSay();
  if (!host) return null;
  const kind = FORMATS[s.format];
  const path = await host.pickSavePath(exportFileName(s.name, s.format), `${kind.name} audio`, [kind.ext]);
  if (path === null) return null;
  const { a, b } = exportRange(s.range);
  try {
    const mix = await finishedMix(s, a, b, progress);
    if (progress.stopped()) return null;
    progress.show('Encoding…');
    const bytes = await encode(s, mix.channels, (percent) => progress.show(`Encoding MP3… ${percent}%`));
    if (progress.stopped()) return null;
    progress.show('Saving…');
    await host.saveFile(path, bytes);
    if (a === 0 && b === projectEnd()) lastWholeExport = { name: basename(path), type: CUE_TYPES[s.format] };
    return `Exported ${basename(path)} (${megabytes(bytes.byteLength)} MB)${afterword(s, mix)}`;
  } catch (error) {
    if (error instanceof ExportStopped) return null;
    throw error;
  }
}

/** The names to write in the folder: null when the user cancelled the replace question. */
async function namesInFolder(folder: string, names: readonly string[]): Promise<string[] | null> {
  const host = desktop!;
  const exists = async (name: string) => (await host.fileInfo(join(folder, name)).catch(() => null)) !== null;
  const taken = [];
  for (const name of names) if (await exists(name)) taken.push(name);
  if (taken.length === 0) return [...names];
  const answer = await projectDialogs().askReplace(taken);
  if (answer === 'cancel') return null;
  if (answer === 'replace') return [...names];
  const chosen = new Set(names);
  const result = [];
  for (const name of names) {
    if (!taken.includes(name)) {
      result.push(name);
      continue;
    }
    const free = await freeName(name, async (candidate) => chosen.has(candidate) || (await exists(candidate)));
    chosen.add(free);
    result.push(free);
  }
  return result;
}

/**
 * One file per track between the markers, into a folder the user picks; the mix is rendered and
 * mastered once, so the tracks keep their levels relative to each other. Resolves and throws as
 * `runExport`; files written before a failure stay.
 */
export async function runSplitExport(s: ExportSettings, progress: ExportProgress): Promise<string | null> {
  const { a, b } = exportRange(s.range);
  const tracks = currentSplitTracks(a, b);
  if (tracks.length === 0) {
    toast('Add markers first (press M) — a new track starts at each one');
    return null;
  }
  const host = hostOrSay();
  if (!host) return null;
  const folder = await host.pickFolder('Choose a folder for the tracks');
  if (folder === null) return null;
  const ext = FORMATS[s.format].ext;
  const names = await namesInFolder(
    folder,
    tracks.map((track, i) => trackFileName(i + 1, track.name, ext)),
  );
  if (!names) return null;
  try {
    const mix = await finishedMix(s, a, b, progress);
    const start = beatToSec(a);
    const frame = (beat: Beats) => Math.round((beatToSec(beat) - start) * s.rate);
    const frames = mix.channels[0]!.length;
    let written = 0;
    for (const [i, track] of tracks.entries()) {
      if (progress.stopped()) return null;
      const label = `Track ${i + 1} of ${tracks.length}`;
      // The last track keeps the effects' tail.
      const end = i === tracks.length - 1 ? frames : frame(track.b);
      const part = mix.channels.map((ch) => ch.subarray(frame(track.a), end));
      progress.show(`Encoding ${label}…`);
      const bytes = await encode(s, part, (percent) => progress.show(`Encoding ${label}… ${percent}%`));
      if (progress.stopped()) return null;
      progress.show(`Saving ${label}…`);
      await host.saveFile(join(folder, names[i]!), bytes);
      written += bytes.byteLength;
    }
    return `Exported ${tracks.length} tracks into "${basename(folder)}" (${megabytes(written)} MB)${afterword(s, mix)}`;
  } catch (error) {
    if (error instanceof ExportStopped) return null;
    throw error;
  }
}

/** Saves the markers as a numbered list ("txt") or a cue sheet ("cue") for the export's file. */
export async function exportTrackList(format: 'txt' | 'cue', settings: ExportSettings): Promise<void> {
  const entries = currentTrackEntries();
  if (entries.length === 0) {
    toast('Add markers first (press M) — each marker becomes a track in the list');
    return;
  }
  const host = hostOrSay();
  if (!host) return;
  const text =
    format === 'txt'
      ? trackListText(editor.projectName, entries)
      : cueSheetText(editor.projectName, cueFile(settings), entries);
  try {
    const path = await host.pickSavePath(
      `${editor.projectName} - track list.${format}`,
      format === 'txt' ? 'Text file' : 'Cue sheet',
      [format],
    );
    if (path === null) return;
    await host.saveFile(path, new TextEncoder().encode(text));
    toast(`Saved "${basename(path)}"`);
  } catch (error) {
    toast(`Could not save: ${reason(error)}`);
  }
}

/** The progress line after a failed export. */
export function exportFailure(error: unknown): string {
  return `Export failed: ${reason(error)}`;
}
