// Placing an audio file on the timeline (a drop from the library or the desktop, a double-click).

import { edit } from './editPath';
import { requestStretches } from './stretchRequests';
import { tempoChange } from './tempo';
import { addTrack } from './tracks';
import { ensureDecoded } from '../audio/decoding';
import { syncStemGroups } from '../audio/sharedTiming';
import { editor } from '../model/editor';
import { stripExt } from '../model/formats';
import { newId } from '../model/ids';
import { setStatus, toast } from '../model/messages';
import { state, type Clip } from '../model/project';
import type { Source } from '../model/source';
import { firstBeatTime, hasMap, matched, srcBeatAt } from '../model/sourceTiming';
import { stemDir } from '../model/stemTiming';
import type { Beats } from '../model/units';

/** A track name that was never changed: such a track without clips takes the file's name. */
const DEFAULT_TRACK_NAME = /^Track \d+$/;

/**
 * Where a file dropped at `beat` starts. A beat-matched file goes in whole, placed so that its
 * first beat lands on the grid at the drop (with a beat map, its downbeats on bar lines); when
 * that would start it before beat 0 it moves on by whole bars rather than losing its intro.
 */
export function placedStart(src: Source, beat: Beats): Beats {
  let s = Math.max(0, beat);
  if (!matched(src)) return s;
  const bpb = state.beatsPerBar;
  const firstBeat = srcBeatAt(src, firstBeatTime(src));
  if (hasMap(src)) s += ((Math.round(firstBeat) % bpb) + bpb) % bpb;
  s -= firstBeat - srcBeatAt(src, 0);
  if (s < 0) s += Math.ceil(-s / bpb - 1e-9) * bpb;
  return s;
}

/** The files of the stems folder `src` lies in share one timing before it is placed. */
async function lineUpStems(src: Source): Promise<void> {
  const dir = stemDir(src);
  if (dir === null) return;
  await syncStemGroups([...editor.sources.values()].filter((s) => stemDir(s) === dir));
}

/**
 * Places the whole file `src` at `beat` on the track at `row` (a new track at the bottom when
 * there is none), decoding it first. The first clip of a project sets the project tempo to the
 * file's. Null when the file cannot be read.
 */
export async function addSourceClip(src: Source, beat: Beats, row: number): Promise<Clip | null> {
  setStatus('load', `Loading ${src.name}…`);
  let duration: number;
  try {
    duration = (await ensureDecoded(src)).duration;
  } catch {
    setStatus('load', '');
    toast(`Could not read ${src.name}`);
    return null;
  }
  setStatus('load', '');
  await lineUpStems(src);

  const title = stripExt(src.name);
  return edit({ tracks: true, clips: true, tempo: true, sources: true, selection: true, view: true }, () => {
    if (state.clips.length === 0 && src.bpm) {
      tempoChange(src.bpm, 0)?.();
      toast(`Project tempo set to ${state.bpm} BPM from "${title}"`);
    }
    let track = state.tracks[row];
    if (!track) track = addTrack(title);
    else if (DEFAULT_TRACK_NAME.test(track.name) && !state.clips.some((c) => c.trackId === track!.id)) {
      track.name = title;
    }
    const clip: Clip = {
      id: newId('c'),
      trackId: track.id,
      sourceId: src.id,
      startBeat: placedStart(src, beat),
      offset: 0,
      length: duration,
      gain: 1,
    };
    state.clips.push(clip);
    editor.selection.clear();
    editor.selection.add(clip.id);
    editor.focusTrackId = track.id;
    requestStretches([clip]);
    return clip;
  });
}

/** A library song on a new track at the bottom, at the playhead (a double-click on its row). */
export function addSongAtPlayhead(src: Source): Promise<Clip | null> {
  return addSourceClip(src, editor.playhead, state.tracks.length);
}
