// The export's choices, remembered per user under "kalvoren:export", and what follows from them
// before anything is rendered: the choices a format allows, the file's name and size, and the
// export dialog's info line.

import { FORMATS, type FormatKey } from './exportFormats';
import { MASTER_STYLES, MASTER_TARGETS, type MasterStyleKey, type MasterTargetKey } from './masterPresets';
import { fmtTime } from '../model/formats';
import { readJsonSetting, writeSetting } from '../model/settingsStore';
import type { Sec } from '../model/units';

export const EXPORT_KEY = 'kalvoren:export';
export const DEFAULT_EXPORT_NAME = 'wavelorn-mix';

export const EXPORT_BITS = [16, 24, 32] as const;
export const EXPORT_RATES = [44100, 48000, 88200, 96000] as const;
export const EXPORT_KBPS = [128, 192, 256, 320] as const;

export interface ExportSettings {
  format: FormatKey;
  bits: (typeof EXPORT_BITS)[number];
  rate: (typeof EXPORT_RATES)[number];
  kbps: (typeof EXPORT_KBPS)[number];
  range: 'all' | 'loop';
  normalize: boolean;
  /** The file name without extension. */
  name: string;
  split: 'one' | 'markers';
  master: MasterTargetKey;
  masterStyle: MasterStyleKey;
}

export const EXPORT_DEFAULTS: Readonly<ExportSettings> = {
  format: 'wav',
  bits: 24,
  rate: 44100,
  kbps: 320,
  range: 'all',
  normalize: false,
  name: DEFAULT_EXPORT_NAME,
  split: 'one',
  master: 'off',
  masterStyle: 'clean',
};

/** Each field's allowed values; `name` and `normalize` are checked by type alone. */
const CHOICES: { readonly [K in keyof ExportSettings]?: readonly unknown[] } = {
  format: Object.keys(FORMATS),
  bits: EXPORT_BITS,
  rate: EXPORT_RATES,
  kbps: EXPORT_KBPS,
  range: ['all', 'loop'],
  split: ['one', 'markers'],
  master: Object.keys(MASTER_TARGETS),
  masterStyle: Object.keys(MASTER_STYLES),
};

/** A stored record over the defaults, field by field: a value outside its field's values takes the default. */
export function settingsFrom(stored: unknown): ExportSettings {
  const settings = { ...EXPORT_DEFAULTS };
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return settings;
  const record = stored as Record<string, unknown>;
  for (const key of Object.keys(EXPORT_DEFAULTS) as Array<keyof ExportSettings>) {
    const value = record[key];
    const choices = CHOICES[key];
    const fits = choices ? choices.includes(value) : typeof value === typeof EXPORT_DEFAULTS[key];
    if (fits) Object.assign(settings, { [key]: value });
  }
  return settings;
}

/** The remembered choices; a damaged entry gives the defaults. */
export function exportSettings(): ExportSettings {
  return settingsFrom(readJsonSetting(EXPORT_KEY));
}

export function storeExportSettings(settings: ExportSettings): void {
  writeSetting(EXPORT_KEY, JSON.stringify(settings));
}

/** The bit depths a format offers (none for MP3). */
export function bitsOffered(format: FormatKey): readonly number[] {
  const offered = FORMATS[format];
  return 'bits' in offered ? offered.bits : [];
}

/** The sample rates a format offers. */
export function ratesOffered(format: FormatKey): readonly number[] {
  const offered = FORMATS[format];
  return 'rates' in offered ? offered.rates : EXPORT_RATES;
}

/** The settings with a bit depth or rate the format does not offer moved to 24 bits or 44.1 kHz. */
export function fitToFormat(settings: ExportSettings): ExportSettings {
  const fitted = { ...settings };
  if (settings.format !== 'mp3' && !bitsOffered(settings.format).includes(settings.bits)) fitted.bits = 24;
  if (!ratesOffered(settings.format).includes(settings.rate)) fitted.rate = 44100;
  return fitted;
}

/** Bytes of `secs` seconds of audio in the chosen format, headers left out. */
export function estimatedBytes(settings: ExportSettings, secs: Sec): number {
  if (settings.format === 'mp3') return ((settings.kbps * 1000) / 8) * secs;
  return (secs * settings.rate * 2 * settings.bits) / 8;
}

const EXTENSIONS = /\.(wav|aif|aiff|mp3)$/i;

/** The file name to suggest: the name without an audio extension it was typed with, and the format's. */
export function exportFileName(name: string, format: FormatKey): string {
  const bare = name.trim().replace(EXTENSIONS, '');
  // A name that was only an extension would make a hidden file.
  return `${bare || DEFAULT_EXPORT_NAME}.${FORMATS[format].ext}`;
}

/** Megabytes with one decimal. */
export function megabytes(bytes: number): string {
  return (bytes / 1048576).toFixed(1);
}

/** What a split export would write, for the info line: none without markers in the range. */
export interface SplitPreview {
  readonly count: number;
  readonly firstName: string;
}

/** "3:25 long · about 34.5 MB", and for separate tracks how many there will be. */
export function exportInfo(settings: ExportSettings, secs: Sec, split: SplitPreview | null): string {
  let text = `${fmtTime(secs, false)} long · about ${megabytes(estimatedBytes(settings, secs))} MB`;
  if (!split) return text;
  if (split.count === 0) return `${text} · no markers yet: press M where each track should start`;
  text += ` · ${split.count} track${split.count > 1 ? 's' : ''} (${split.firstName}, …) into a folder you choose`;
  return text;
}
