// Where each stem of a finished separation goes: its track's name and colour, its library path and
// the file it was saved as. Paths come from the job's own folder and format, so a fresh set made
// beside an earlier one ("Song (4 stems) 2") and MP3 stems land as themselves.

import type { StemJob } from '../bridge/stems';

/** The colour of each stem's track; the order is the order of the tracks under the song. */
export const STEM_COLORS: Readonly<Record<string, string>> = {
  vocals: '#ff5f8a',
  drums: '#ff8a4f',
  bass: '#4fb3ff',
  other: '#7ddc6f',
  guitar: '#ffd84f',
  piano: '#c792ff',
  instrumental: '#4fe0d0',
};

const STEM_NAMES = Object.keys(STEM_COLORS);

/** The stems in track order: those with a colour in its order, then any other in the tool's. */
export function stemTrackOrder(stems: readonly string[]): string[] {
  const rank = (stem: string) => {
    const at = STEM_NAMES.indexOf(stem);
    return at < 0 ? STEM_NAMES.length : at;
  };
  return [...stems].sort((a, b) => rank(a) - rank(b));
}

/** "vocals" → "Vocals". */
export function stemTrackName(stem: string): string {
  return stem.charAt(0).toUpperCase() + stem.slice(1);
}

function lastPart(path: string): string {
  return path.split(/[\\/]/).filter(Boolean).at(-1) ?? path;
}

export interface StemPaths {
  /** The library path: "Stems/{folder}/{stem}.{ext}". */
  readonly libraryPath: string;
  /** The file on disk. */
  readonly serverPath: string;
}

/** Where a stem of a done job lies, on disk and in the library. */
export function stemPaths(job: Pick<StemJob, 'folder' | 'files' | 'ext'>, stem: string): StemPaths {
  const folder = job.folder ?? '';
  const file = `${stem}.${job.ext}`;
  return {
    libraryPath: `Stems/${lastPart(folder)}/${file}`,
    serverPath: job.files?.[stem] ?? `${folder.replace(/[\\/]+$/, '')}/${file}`,
  };
}
