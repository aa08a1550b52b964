// What the timeline reads of playback: whether it plays, the beat being heard, where it ends by
// itself, and the level taps of the meters. The engine provides it (main.ts wires it), so the
// playhead, clock, meters and auto-scroll follow the sound at paint time with no timer of their own.

import { editor } from '../model/editor';
import type { Beats } from '../model/units';

export interface PlaybackLink {
  playing(): boolean;
  /** The beat being heard now; the playhead when stopped. */
  currentBeat(): Beats;
  /** Where playback stops by itself. */
  endBeat(): Beats;
  /** Stops and puts the playhead back where playback started. */
  stopAndReturn(): void;
  /** The level tap of a track (by id) or of the master (`__master`), while playing. */
  meterTap(id: string): AnalyserNode | null;
}

/** Until an engine is provided nothing plays. */
const stopped: PlaybackLink = {
  playing: () => false,
  currentBeat: () => editor.playhead,
  endBeat: () => Infinity,
  stopAndReturn: () => {},
  meterTap: () => null,
};

export let playback: PlaybackLink = stopped;

export function providePlayback(link: PlaybackLink): void {
  playback = link;
}

/** Where the playhead is drawn: the beat being heard while playing, else the playhead. */
export function playPosition(): Beats {
  return playback.playing() ? playback.currentBeat() : editor.playhead;
}
