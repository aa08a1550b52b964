// The export dialog ("Export mix"): format, depth, rate, range, one file or one per marker track,
// mastering or Normalize, the file name, with the length and size it will have; "Measure
// loudness", the track list and cue sheet; Export… runs the export with progress in the dialog.
// Closing it (Cancel, Escape) during an export stops the export at its next step; measuring and
// exporting never run at once.

import { FORMATS } from '../audio/exportFormats';
import {
  DEFAULT_EXPORT_NAME,
  EXPORT_BITS,
  EXPORT_KBPS,
  EXPORT_RATES,
  bitsOffered,
  exportInfo,
  exportSettings,
  fitToFormat,
  ratesOffered,
  settingsFrom,
  storeExportSettings,
  type ExportSettings,
} from '../audio/exportSettings';
import { measureMix } from '../audio/mastering';
import { measureReport } from '../audio/masterReport';
import { renderMix } from '../audio/offlineRender';
import {
  currentSplitTracks,
  exportFailure,
  exportRange,
  exportSeconds,
  exportTrackList,
  runExport,
  runSplitExport,
} from '../edit/exportMix';
import { editor } from '../model/editor';
import { projectEnd } from '../model/extent';
import { toast } from '../model/messages';
import { trackFileName } from '../model/trackList';
import { addCommand } from './commands';
import { showDialog } from './dialog';
import { element } from './toolbar';

const MEASURE_RATE = 44100;

type Choice = readonly [value: string, text: string];

const FORMAT_CHOICES: Choice[] = [
  ['wav', 'WAV (lossless)'],
  ['aiff', 'AIFF (lossless)'],
  ['mp3', 'MP3'],
];
const BITS_TEXTS: Readonly<Record<(typeof EXPORT_BITS)[number], string>> = {
  16: '16-bit (CD quality, dithered)',
  24: '24-bit (studio)',
  32: '32-bit float (maximum)',
};
const KBPS_TEXTS: Readonly<Record<(typeof EXPORT_KBPS)[number], string>> = {
  128: '128 kbps',
  192: '192 kbps',
  256: '256 kbps',
  320: '320 kbps (highest)',
};
const RATE_TEXTS: Readonly<Record<(typeof EXPORT_RATES)[number], string>> = {
  44100: '44.1 kHz',
  48000: '48 kHz',
  88200: '88.2 kHz',
  96000: '96 kHz',
};
const RANGE_CHOICES: Choice[] = [
  ['all', 'Whole project'],
  ['loop', 'Loop region only'],
];
const SPLIT_CHOICES: Choice[] = [
  ['one', 'One file (the whole mix)'],
  ['markers', 'Separate tracks, split at the markers'],
];
const MASTER_CHOICES: Choice[] = [
  ['off', 'Off (export the mix as it is)'],
  ['stream', 'Streaming (Spotify, YouTube) −14 LUFS'],
  ['apple', 'Apple Music / quiet −16 LUFS'],
  ['loud', 'Loud (CD, SoundCloud) −11 LUFS'],
  ['club', 'Club / DJ set −9 LUFS'],
];
const STYLE_CHOICES: Choice[] = [
  ['clean', 'Clean (loudness only)'],
  ['warm', 'Warm (fuller lows, softer highs)'],
  ['bright', 'Bright (clearer, more air)'],
  ['punchy', 'Punchy (stronger kick and bass)'],
];
const NORMALIZE_WHILE_MASTERING = "Mastering sets the level — Normalize isn't needed";

const choicesOf = <K extends number>(texts: Readonly<Record<K, string>>): Choice[] =>
  Object.entries<string>(texts).map(([value, text]) => [value, text]);

function select(id: string, choices: readonly Choice[], tip = ''): HTMLSelectElement {
  const list = element('select', { id, title: tip });
  for (const [value, text] of choices) list.append(element('option', { value }, text));
  return list;
}

function row(label: string, ...controls: Node[]): HTMLElement {
  return element('div', { class: 'ex-row' }, element('label', {}, element('span', {}, label), ...controls));
}

/** The dialog's controls, made once per opening. */
class ExportForm {
  readonly format = select('exFormat', FORMAT_CHOICES);
  readonly bits = select('exBits', choicesOf(BITS_TEXTS));
  readonly kbps = select('exKbps', choicesOf(KBPS_TEXTS));
  readonly rate = select('exRate', choicesOf(RATE_TEXTS));
  readonly range = select('exRange', RANGE_CHOICES);
  readonly split = select(
    'exSplit',
    SPLIT_CHOICES,
    'Separate tracks: a new track starts at every marker (like the tracks on a record or CD). The files are saved into a folder you pick.',
  );
  readonly master = select(
    'exMaster',
    MASTER_CHOICES,
    'Makes the finished file as loud as the chosen place expects, without distortion (loudness in LUFS, peaks kept below the ceiling)',
  );
  readonly style = select(
    'exMasterStyle',
    STYLE_CHOICES,
    'Clean only sets the loudness. The others add a gentle EQ and glue compression first.',
  );
  readonly measure = element(
    'button',
    { id: 'exMeasure', type: 'button', title: 'Renders the mix and measures how loud it is' },
    'Measure loudness',
  );
  readonly measured = element('span', { id: 'exMeasured', class: 'ex-measured' });
  readonly normalize = element('input', { id: 'exNormalize', type: 'checkbox' });
  readonly name = element('input', { id: 'exName', type: 'text', spellcheck: 'false' });
  readonly info = element('div', { id: 'exInfo', class: 'ex-info' });
  readonly progress = element('div', { id: 'exProgress', class: 'ex-progress', 'aria-live': 'polite' });
  readonly list = element(
    'button',
    { id: 'exList', type: 'button', title: 'Numbered list of the markers with their times (for a mix description)' },
    'Save track list (.txt)…',
  );
  readonly cue = element(
    'button',
    { id: 'exCue', type: 'button', title: 'Cue sheet: lets players and CD burners jump between the tracks of the mix' },
    'Save cue sheet (.cue)…',
  );
  readonly bitsRow = row('Bit depth', this.bits);
  readonly kbpsRow = row('Bitrate', this.kbps);
  readonly styleRow = row('Sound', this.style);
  readonly nameRow = row('File name', this.name);
  readonly element = element(
    'div',
    { class: 'ex-form' },
    row('Format', this.format),
    this.bitsRow,
    this.kbpsRow,
    row('Sample rate', this.rate),
    row('Range', this.range),
    row('Files', this.split),
    row('Master', this.master),
    this.styleRow,
    element('div', { class: 'ex-row' }, this.measure, this.measured),
    element('div', { class: 'ex-row' }, element('label', {}, this.normalize, 'Normalize (loudest peak to −0.3 dB)')),
    this.nameRow,
    this.info,
    this.progress,
    element('div', { class: 'ex-row ex-lists' }, this.list, this.cue),
  );

  /** The controls as a settings record; the name as typed. */
  read(): ExportSettings {
    return settingsFrom({
      format: this.format.value,
      bits: Number(this.bits.value),
      rate: Number(this.rate.value),
      kbps: Number(this.kbps.value),
      range: this.range.value,
      normalize: this.normalize.checked,
      name: this.name.value,
      split: this.split.value,
      master: this.master.value,
      masterStyle: this.style.value,
    });
  }

  set(s: ExportSettings): void {
    this.format.value = s.format;
    this.bits.value = String(s.bits);
    this.rate.value = String(s.rate);
    this.kbps.value = String(s.kbps);
    this.range.value = s.range;
    this.normalize.checked = s.normalize;
    this.name.value = s.name;
    this.split.value = s.split;
    this.master.value = s.master;
    this.style.value = s.masterStyle;
  }
}

const disableOptions = (list: HTMLSelectElement, offered: readonly number[]) => {
  for (const option of list.options) option.disabled = !offered.includes(Number(option.value));
};

/** Brings the form in line with its choices: rows shown, options offered, the length and size. */
function updateExportForm(form: ExportForm): void {
  const s = fitToFormat(form.read());
  const mp3 = s.format === 'mp3';
  form.bitsRow.hidden = mp3;
  form.kbpsRow.hidden = !mp3;
  disableOptions(form.bits, mp3 ? EXPORT_BITS : bitsOffered(s.format));
  disableOptions(form.rate, ratesOffered(s.format));
  form.bits.value = String(s.bits);
  form.rate.value = String(s.rate);

  const mastering = s.master !== 'off';
  form.styleRow.hidden = !mastering;
  form.normalize.disabled = mastering;
  form.normalize.title = mastering ? NORMALIZE_WHILE_MASTERING : '';
  const split = s.split === 'markers';
  form.nameRow.hidden = split;

  const { a, b } = exportRange(s.range);
  const tracks = split ? currentSplitTracks(a, b) : [];
  const firstName = tracks[0] ? trackFileName(1, tracks[0].name, FORMATS[s.format].ext) : '';
  form.info.textContent = exportInfo(s, exportSeconds(a, b), split ? { count: tracks.length, firstName } : null);
}

/** "Measure loudness": the range rendered at 44.1 kHz, its loudness and true peak beside the button. */
async function measure(form: ExportForm, go: () => HTMLButtonElement | null): Promise<void> {
  form.measure.disabled = true;
  const exportButton = go();
  if (exportButton) exportButton.disabled = true;
  form.measured.textContent = 'Measuring…';
  try {
    const { a, b } = exportRange(form.read().range);
    const rendered = await renderMix(MEASURE_RATE, a, b);
    const measured = await measureMix([rendered.getChannelData(0), rendered.getChannelData(1)], MEASURE_RATE);
    form.measured.textContent = measureReport(measured, form.master.value);
  } catch (error) {
    form.measured.textContent = `Couldn't measure: ${error instanceof Error ? error.message : String(error)}`;
  } finally {
    form.measure.disabled = false;
    if (exportButton) exportButton.disabled = false;
  }
}

/** The dialog is showing. */
let shown = false;
/** An export whose dialog was closed, until it stops at its next step. */
let stopping: Promise<void> | null = null;

/**
 * A dialog opened while the export of the one closed before is still stopping (a render cannot be
 * broken off): its choices can be made, but nothing is exported or measured until that has ended.
 */
function waitForStoppedExport(form: ExportForm, exportButton: HTMLButtonElement | null, ended: Promise<void>): void {
  const hold = (on: boolean) => {
    form.measure.disabled = on;
    if (exportButton) exportButton.disabled = on;
  };
  hold(true);
  form.progress.textContent = 'Stopping the last export…';
  void ended.then(() => {
    hold(false);
    form.progress.textContent = '';
  });
}

/** Shows the export dialog with the remembered choices; an empty project has nothing to export. */
export async function openExport(): Promise<void> {
  if (shown) return;
  if (projectEnd() === 0) {
    toast('Nothing to export yet');
    return;
  }
  const form = new ExportForm();
  const s = exportSettings();
  const loopSet = editor.loop.end > editor.loop.start;
  form.set({ ...s, range: loopSet ? s.range : 'all' });
  form.range.options[1]!.disabled = !loopSet;
  updateExportForm(form);
  for (const control of [
    form.format,
    form.bits,
    form.rate,
    form.kbps,
    form.range,
    form.split,
    form.master,
    form.style,
  ]) {
    control.addEventListener('change', () => updateExportForm(form));
  }
  const go = () => document.getElementById('exGo') as HTMLButtonElement | null;
  form.measure.addEventListener('click', () => void measure(form, go));
  form.list.addEventListener('click', () => void exportTrackList('txt', form.read()));
  form.cue.addEventListener('click', () => void exportTrackList('cue', form.read()));

  let closed = false;
  let done: string | null = null;
  let running: Promise<void> = Promise.resolve();
  const progress = { show: (text: string) => (form.progress.textContent = text), stopped: () => closed };
  const runChosen = () => (running = exportChosen());
  const exportChosen = async () => {
    const typed = form.read();
    const chosen = fitToFormat({ ...typed, name: typed.name.trim() || DEFAULT_EXPORT_NAME });
    storeExportSettings(chosen);
    form.measure.disabled = true;
    form.progress.textContent = '';
    try {
      done = await (chosen.split === 'markers' ? runSplitExport : runExport)(chosen, progress);
      if (!done) form.progress.textContent = '';
    } catch (error) {
      form.progress.textContent = exportFailure(error);
    } finally {
      form.measure.disabled = false;
    }
  };

  shown = true;
  try {
    const answered = showDialog<'closed'>({
      id: 'exportDlg',
      title: 'Export mix',
      body: () => form.element,
      keys: 'form',
      buttons: [
        { id: 'exCancel', label: 'Cancel', answer: 'closed', duringRun: true },
        { id: 'exGo', label: 'Export…', run: runChosen, focus: true },
      ],
      escape: 'closed',
      closeWhen: () => (done === null ? undefined : 'closed'),
    });
    if (stopping) waitForStoppedExport(form, go(), stopping);
    await answered;
  } finally {
    closed = true;
    shown = false;
  }
  // Closed during an export, it stops at its next step; until then (and until any stopped before
  // it has), no other export starts.
  const ending: Promise<void> = Promise.all([stopping, running]).then(() => {
    if (stopping === ending) stopping = null;
  });
  stopping = ending;
  await ending;
  if (done) toast(done);
}

/** "⤓ Export" in the toolbar and "Export (WAV, MP3, mastering)…" in the File menu. */
export function addExportCommands(): void {
  addCommand({
    id: 'file.export',
    label: 'Export (WAV, MP3, mastering)…',
    place: [
      { group: 'file.export' },
      { button: { row: 'tbDialogs', id: 'btnExport', text: '⤓ Export', tip: 'Render the mix to WAV, AIFF or MP3' } },
    ],
    run: () => void openExport(),
  });
}
