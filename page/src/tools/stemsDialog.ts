// "Separate stems": splits the clip's song into stems with the host's separation tool, or takes
// an earlier separation of the same audio, and places the stems on new tracks under the clip.

import { desktop } from '../../desktop';
import type { StemFormat, StemJob, StemMode } from '../bridge/stems';
import { toast } from '../model/messages';
import { nextTrackColor, type Clip } from '../model/project';
import { readSetting, writeSetting } from '../model/settingsStore';
import { messageOf, offerAddon } from './addons';
import { STEM_COLORS, stemPaths, stemTrackName, stemTrackOrder } from './stemResults';
import { ToolDialog } from './toolDialog';
import { checkRow, choiceList, row } from './toolForm';
import { placeDecoded, resultSource, type PlacedResult } from './toolResults';
import { beginRun, dropStemWav, POLL_MS, songName, songOf, stemWavFor, type ToolRun } from './toolRun';

export const FORMAT_KEY = 'kalvoren:stemFormat';
export const NEEDS_DESKTOP = 'Stem separation works in the Wavelorn desktop program';

const MODES: readonly (readonly [StemMode, string])[] = [
  ['4', '4 stems — vocals, drums, bass, other (best quality, about 4× slower)'],
  ['4fast', '4 stems — faster, slightly lower quality'],
  ['2', '2 stems — vocals + instrumental'],
  ['6', '6 stems — adds guitar and piano (experimental)'],
];
const FORMATS: readonly (readonly [StemFormat, string])[] = [
  ['wav', 'WAV — lossless, best quality'],
  ['mp3', 'MP3 — 320 kbps, about 5× smaller'],
];

/** The dialog, made when first opened. */
function makeStemsDialog() {
  const stMode = choiceList('stMode', MODES, '4fast');
  const stFormat = choiceList('stFormat', FORMATS, readSetting(FORMAT_KEY) === 'mp3' ? 'mp3' : 'wav');
  const stMute = checkRow('stMute', 'Mute the original track', true);
  const stExisting = document.createElement('div');
  stExisting.id = 'stExisting';
  stExisting.className = 'tool-notice';
  stExisting.hidden = true;
  const card = new ToolDialog({
    id: 'stemsDlg',
    title: 'Separate stems',
    closeId: 'stCancel',
    status: 'stems',
    extra: [{ id: 'stNew', label: 'Create new stems', run: () => void runStems(true) }],
    start: { id: 'stGo', label: 'Separate', run: () => void runStems(false) },
  });
  card.controls.append(row('Split into', stMode), row('Save as', stFormat), stMute.view, stExisting);
  stMode.addEventListener('change', () => void checkExistingStems());
  stFormat.addEventListener('change', () => void checkExistingStems());
  return { card, stMode, stFormat, stMute, stExisting };
}

let made: ReturnType<typeof makeStemsDialog> | null = null;
const stemsDlg = () => (made ??= makeStemsDialog());
const card = () => stemsDlg().card;

let stemClip: Clip | null = null;
/** Why the separation tool cannot run, as its status said; null once it answered that it can. */
let notReady: string | null = 'Checking stem separation…';
/** An earlier separation of the current song and choice, ready to use. */
let stemExisting: { readonly srcId: string; readonly job: StemJob } | null = null;

const chosenMode = () => stemsDlg().stMode.value as StemMode;
const chosenFormat = () => stemsDlg().stFormat.value as StemFormat;

function showExisting(found: typeof stemExisting): void {
  const { stExisting } = stemsDlg();
  stemExisting = found;
  stExisting.hidden = !found;
  card().showButton('stNew', !!found);
  if (!found) return;
  const when = found.job.created ? ` on ${new Date(found.job.created).toLocaleDateString()}` : '';
  stExisting.textContent =
    `These stems were made before${when}. "Separate" uses them at once; ` +
    '"Create new stems" separates the song again.';
}

/** Looks for an earlier separation of the song in the chosen mode and format. */
export async function checkExistingStems(): Promise<void> {
  const src = stemClip && songOf(stemClip);
  showExisting(null);
  if (!desktop || !src || notReady !== null) return;
  const mode = chosenMode();
  const format = chosenFormat();
  try {
    const wav = await stemWavFor(src);
    if (!wav.digest) return;
    const job = await desktop.stems.lookup(wav.digest, mode, songName(src), format);
    // The choice may have changed while looking.
    if (job && chosenMode() === mode && chosenFormat() === format && stemClip && songOf(stemClip) === src) {
      showExisting({ srcId: src.id, job });
    }
  } catch (error) {
    // Without the lookup the song is simply separated again.
    console.warn('Looking for earlier stems failed:', error);
  }
}

export async function openStems(clip: Clip): Promise<void> {
  const src = songOf(clip);
  if (!src) return;
  if (!desktop) {
    toast(NEEDS_DESKTOP);
    return;
  }
  stemClip = clip;
  const closed = card().show(songName(src));
  void closed.then(() => {
    if (!card().busy) dropStemWav();
  });
  if (card().busy) return;
  notReady = 'Checking stem separation…';
  card().info.textContent = notReady;
  showExisting(null);
  try {
    const status = await desktop.stems.status();
    notReady = status.available ? null : (status.reason ?? 'Stem separation is not ready');
    if (!status.available) {
      offerAddon(card().info, status, () => void openStems(clip));
      return;
    }
    card().info.textContent =
      status.device === 'cuda' ? `Runs on ${status.gpu ?? 'the graphics card'}` : 'Runs on the processor';
  } catch (error) {
    notReady = messageOf(error);
    card().info.textContent = notReady;
    return;
  }
  await checkExistingStems();
}

function jobText(job: StemJob): string {
  if (job.state === 'queued') return 'Waiting for another AI tool…';
  const on = job.device ? ` (${job.device})` : '';
  return `Separating${on}… ${Math.round(job.progress * 100)}%`;
}

/** Polls the job until it is done or failed, showing its progress. */
async function followJob(first: StemJob): Promise<StemJob> {
  let job = first;
  while (job.state === 'queued' || job.state === 'running') {
    card().progress(job.progress, jobText(job));
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    job = await desktop!.stems.job(job.id);
  }
  return job;
}

async function separate(run: ToolRun, mode: StemMode, format: StemFormat, fresh: boolean): Promise<StemJob> {
  const earlier = stemExisting;
  if (!fresh && earlier?.srcId === run.src.id && earlier.job.mode === mode && earlier.job.ext === format) {
    return earlier.job;
  }
  card().progress(null, 'Preparing the song…');
  const wav = await stemWavFor(run.src);
  card().progress(0, 'Sending the song…');
  return followJob(await desktop!.stems.separate(wav.bytes, mode, songName(run.src), format, fresh));
}

async function loadStems(run: ToolRun, job: StemJob): Promise<PlacedResult[]> {
  const results: PlacedResult[] = [];
  const stems = stemTrackOrder(job.stems ?? []);
  for (const [i, stem] of stems.entries()) {
    card().progress(i / stems.length, `Loading the stems ${i + 1}/${stems.length}…`);
    const bytes = await desktop!.stems.file(job.id, stem);
    const src = await resultSource(run.src, { bytes, name: `${stem}.${job.ext}`, ...stemPaths(job, stem) });
    results.push({ name: stemTrackName(stem), color: STEM_COLORS[stem] ?? nextTrackColor(), src });
  }
  return results;
}

/** Separates the dialog's song (or takes the earlier result unless `fresh`) and places the stems. */
export async function runStems(fresh: boolean): Promise<void> {
  const src = stemClip && songOf(stemClip);
  if (!desktop || !stemClip || !src || card().busy) return;
  if (notReady !== null) {
    toast(notReady);
    return;
  }
  const run = beginRun(stemClip, src);
  const mode = chosenMode();
  const format = chosenFormat();
  const mute = stemsDlg().stMute.box.checked;
  writeSetting(FORMAT_KEY, format);
  card().setBusy(true);
  try {
    const job = await separate(run, mode, format, fresh);
    if (job.state !== 'done') throw new Error(job.error ?? 'separation failed');
    const results = await loadStems(run, job);
    const placed = await placeDecoded(run, results, mute);
    dropStemWav();
    // These stems are now the earlier result of this choice.
    if (stemClip && songOf(stemClip) === src) showExisting({ srcId: src.id, job });
    const text = `${results.length} stems of “${songName(src)}” are ${placed.length ? 'on new tracks' : 'in the library'}`;
    card().done(text);
    toast(text);
  } catch (error) {
    const message = messageOf(error);
    card().done(message);
    toast(message);
  } finally {
    card().setBusy(false);
  }
}
