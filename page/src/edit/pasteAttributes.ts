// Pasting one clip's settings (and its track's) onto other clips: "Paste attributes".

import { edit } from './editPath';
import { requestStretches } from './stretchRequests';
import type { CurveName } from '../model/curves';
import type { FxSettings } from '../model/effects';
import { fxOf } from '../model/effects';
import { toast } from '../model/messages';
import { state, type Clip, type PointList, type Track } from '../model/project';
import { selectedClips } from '../model/selection';
import type { Beats } from '../model/units';

export type PasteKind = 'all' | 'volume' | 'pan' | 'fades' | 'pitch' | 'effects' | 'mix';

/** The kinds of settings that can be pasted, in menu order. */
export const PASTE_ATTRS: readonly { readonly kind: PasteKind; readonly label: string }[] = [
  { kind: 'all', label: 'All of them' },
  { kind: 'volume', label: 'Clip volume (gain and gain points)' },
  { kind: 'pan', label: 'Clip pan (and pan points)' },
  { kind: 'fades', label: 'Fades (lengths and shapes)' },
  { kind: 'pitch', label: 'Pitch and reverse' },
  { kind: 'effects', label: 'Track effects (EQ, DJ filter, echo, reverb, automation)' },
  { kind: 'mix', label: 'Track volume and pan' },
];

/** One clip's settings and its track's, as they were when copied. */
export interface CopiedAttrs {
  readonly clip: {
    readonly gain: number;
    /** Point lists are never changed in place, so sharing the copied clip's lists is safe. */
    readonly gainPts: PointList | null;
    readonly pan: number;
    readonly panPts: PointList | null;
    readonly fadeIn: Beats;
    readonly fadeOut: Beats;
    readonly fadeInCurve: CurveName | null;
    readonly fadeOutCurve: CurveName | null;
    readonly pitch: number;
    readonly reverse: boolean;
  };
  /** Null when the clip's track was not found. */
  readonly track: {
    readonly volume: number;
    readonly pan: number;
    readonly fx: FxSettings;
    readonly env: Track['env'] | null;
  } | null;
}

export let copiedAttrs: CopiedAttrs | null = null;

/** Keeps the settings of `c` and its track for "Paste attributes" (a copy does this). */
export function takeCopiedAttrs(c: Clip): void {
  const track = state.tracks.find((t) => t.id === c.trackId);
  copiedAttrs = {
    clip: {
      gain: c.gain ?? 1,
      gainPts: c.gainPts ?? null,
      pan: c.pan ?? 0,
      panPts: c.panPts ?? null,
      fadeIn: c.fadeIn ?? 0,
      fadeOut: c.fadeOut ?? 0,
      fadeInCurve: c.fadeInCurve ?? null,
      fadeOutCurve: c.fadeOutCurve ?? null,
      pitch: c.pitch ?? 0,
      reverse: c.reverse === true,
    },
    track: track
      ? {
          volume: track.volume,
          pan: track.pan,
          fx: structuredClone(fxOf(track)),
          env: track.env ? structuredClone(track.env) : null,
        }
      : null,
  };
}

// Optional fields are left absent rather than holding their default.
function setOrDelete<K extends keyof Clip>(c: Clip, key: K, value: Clip[K] | null, absent: Clip[K] | null): void {
  if (value === absent) delete c[key];
  else c[key] = value!;
}

const CLIP_KINDS: Partial<Record<PasteKind, (c: Clip, a: CopiedAttrs['clip']) => void>> = {
  volume(c, a) {
    c.gain = a.gain;
    setOrDelete(c, 'gainPts', a.gainPts, null);
  },
  pan(c, a) {
    setOrDelete(c, 'pan', a.pan, 0);
    setOrDelete(c, 'panPts', a.panPts, null);
  },
  fades(c, a) {
    setOrDelete(c, 'fadeIn', a.fadeIn, 0);
    setOrDelete(c, 'fadeOut', a.fadeOut, 0);
    setOrDelete(c, 'fadeInCurve', a.fadeInCurve, null);
    setOrDelete(c, 'fadeOutCurve', a.fadeOutCurve, null);
  },
  pitch(c, a) {
    setOrDelete(c, 'pitch', a.pitch, 0);
    setOrDelete(c, 'reverse', a.reverse, false);
  },
};

const TRACK_KINDS: Partial<Record<PasteKind, (t: Track, a: NonNullable<CopiedAttrs['track']>) => void>> = {
  effects(t, a) {
    // Each track its own copy: a later change to one track's effects leaves the others alone.
    t.fx = structuredClone(a.fx);
    if (a.env) t.env = structuredClone(a.env);
    else delete t.env;
  },
  mix(t, a) {
    t.volume = a.volume;
    t.pan = a.pan;
  },
};

function kindsOf(kind: PasteKind): PasteKind[] {
  return kind === 'all' ? PASTE_ATTRS.map((p) => p.kind).filter((k) => k !== 'all') : [kind];
}

/** Pastes the copied settings of `kind` onto the selected clips and, for track kinds, their tracks. */
export function pasteAttributes(kind: PasteKind = 'all'): void {
  const attrs = copiedAttrs;
  if (!attrs) {
    toast('Copy a clip first (Ctrl+C), then select clips to paste its settings onto');
    return;
  }
  const clips = selectedClips();
  if (clips.length === 0) {
    toast('Select the clips to paste the settings onto');
    return;
  }
  const kinds = kindsOf(kind);
  edit({ clips: true, tracks: true }, () => {
    for (const k of kinds) for (const c of clips) CLIP_KINDS[k]?.(c, attrs.clip);
    if (kinds.includes('pitch')) requestStretches(clips);
    const copiedTrack = attrs.track;
    if (copiedTrack) {
      const trackIds = new Set(clips.map((c) => c.trackId));
      const tracks = state.tracks.filter((t) => trackIds.has(t.id));
      for (const k of kinds) for (const t of tracks) TRACK_KINDS[k]?.(t, copiedTrack);
    }
  });
  const label = PASTE_ATTRS.find((p) => p.kind === kind)!.label;
  const what = kind === 'all' ? 'all settings' : label.split(' (')[0]!.toLowerCase();
  toast(`Pasted ${what} onto ${clips.length} clip${clips.length === 1 ? '' : 's'}`);
}
