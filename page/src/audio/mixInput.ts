// What the graph builders read of a project: its tempo map, tracks, clips, sources and stretch
// mode, handed to them whole so that they read no global state of their own.

import { editor, type StretchMode } from '../model/editor';
import { state, type Clip, type Track } from '../model/project';
import type { Source } from '../model/source';
import { currentTempoMap, type TempoMap } from '../model/tempoMap';

export interface MixInput {
  readonly tempo: TempoMap;
  readonly tracks: readonly Track[];
  readonly clips: readonly Clip[];
  readonly sources: ReadonlyMap<string, Source>;
  readonly stretchMode: StretchMode;
}

/** The project as it is now. */
export function currentMix(): MixInput {
  return {
    tempo: currentTempoMap(),
    tracks: state.tracks,
    clips: state.clips,
    sources: editor.sources,
    stretchMode: editor.stretchMode,
  };
}
