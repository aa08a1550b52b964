// Colours of the timeline's drawing: a track's colour at an opacity.

import { TRACK_COLORS, type Track } from '../model/project';

const HEX6 = /^#[0-9a-f]{6}$/i;

/**
 * The colour a track is drawn in. A project file may carry any text as a colour ("red", "#fff",
 * worse): anything but #rrggbb takes the palette's colour for its row, so its clips are never
 * drawn in a colour read from the text's letters, or in black.
 */
export function trackColor(track: Track | undefined, row: number): string {
  const color = track?.color;
  return color && HEX6.test(color) ? color : TRACK_COLORS[row % TRACK_COLORS.length]!;
}

/** A six-digit hex colour (#rrggbb) at an opacity. */
export function hexA(hex: string, alpha: number): string {
  const n = parseInt(hex.slice(1, 7), 16);
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${alpha})`;
}
