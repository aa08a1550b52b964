// The running page's test hook: browser tests read the editor's own state and call its own
// operations here (`window.wavelorn`), instead of loading a second copy of the page's modules.
// main.ts fills it as it wires the parts together.

import { ensureDecoded } from './audio/decoding';
import { encodeAiff } from './audio/aiffFile';
import { encodeMp3Async } from './audio/mp3Encoding';
import { exportSettings } from './audio/exportSettings';
import { renderMix } from './audio/offlineRender';
import { audio, audioMaster } from './audio/output';
import {
  currentBeat,
  isPlaying,
  liveNodes,
  meterPeak,
  pause,
  playbackEnd,
  playbackStarting,
  restartPlayback,
  seek,
  startPlay,
  stopAndReturn,
} from './audio/playback';
import { library } from './audio/library';
import { makeSource } from './audio/sources';
import { requestStretch, stretchPendingFor, stretchSettled } from './audio/stretchQueue';
import { encodeWav } from './audio/wavFile';
import { setSourceBpm } from './edit/beatMatching';
import { canRedo, canUndo, clearUndo, edit, redo, snapshot, undo, undoDepth } from './edit/editPath';
import { okToClose } from './edit/projectLife';
import { addTrack } from './edit/tracks';
import { editor } from './model/editor';
import { nextUid } from './model/ids';
import { afterEdit, EVERYTHING } from './model/lifecycle';
import { makeTrack, state } from './model/project';
import { session } from './model/session';
import { snapshotText } from './model/snapshot';
import { flagBoxes } from './ui/flags';
import { loopCounts } from './ui/frame';
import { meterList, metersLive } from './ui/meterList';
import { meterLevel } from './ui/meters';
import { laneSize } from './ui/scrolling';
import { repaintNow } from './ui/timeline';
import { view } from './ui/view';
import { providePanelHooks } from './ui/panelHooks';
import { renderProps } from './ui/propertiesPanel';
import { renderLibrary, updateLibRow } from './ui/libraryPanel';
import { isPreviewing, previewSrc, previewTime } from './ui/libraryPreview';
import { libRows, shownSongs } from './ui/libraryRows';
import { activeLibId } from './ui/libraryState';
import { renderHeaders } from './ui/trackHeaders';
import { allCommands, hintOf, labelOf } from './ui/commands';
import { beatMapperState } from './ui/beatMapper';
import { startBmPreview } from './audio/beatMapPreview';
import { countInClicks, scheduleClicks } from './audio/metronome';
import { SEPARATOR, showMenu } from './ui/menu';
import { showStatus } from './ui/status';
import { showToast } from './ui/toast';
import { midi } from './ui/midi';
import { noteEditorState, redrawNoteEditor } from './tools/noteEditor';
import { addCapturedBlock, recording, savingTake, takeFinished } from './ui/recording';
import { unwrittenMedia } from './audio/mediaSources';

export const testHook = {
  state,
  editor,
  session,
  edit,
  EVERYTHING,
  makeTrack,
  undo,
  redo,
  canUndo,
  canRedo,
  undoDepth,
  playback: {
    startPlay,
    pause,
    stopAndReturn,
    restartPlayback,
    seek,
    currentBeat,
    isPlaying,
    playbackEnd,
    meterPeak,
    liveNodes,
    /** Announced as each playback starts, restarts included. */
    playbackStarting,
    /** The output clock, seconds. */
    outputTime: () => audio().currentTime,
    renderMix,
    /** The metronome's click scheduling, for rendering clicks offline. */
    metronome: { scheduleClicks, countInClicks },
  },
  /** The audio context the page plays through, opened on first use, and its output stage. */
  output: { audio, audioMaster },
  /** The message toast, the status line and the pop-up menu. */
  messages: { showToast, showStatus, showMenu, SEPARATOR } as const,
  /** The file writers the export uses. */
  writers: { encodeWav, encodeAiff, encodeMp3Async },
  clearUndo,
  afterEdit,
  addTrack,
  /** The undo snapshot text of the current project. */
  snapshotText: () => snapshotText(snapshot()),
  makeSource,
  ensureDecoded,
  setSourceBpm,
  requestStretch,
  stretchPendingFor,
  /** Resolves once no stretch job is running or queued. */
  stretchSettled,
  /** What the desktop window asks when the user closes it: true lets it close. */
  okToClose,
  /** The number the next new id will carry. */
  nextUid,
  /** The timeline's view state, its flags, its on-screen size and what its frame loop has done. */
  timeline: { view, flagBoxes, laneSize, repaintNow, loopCounts, metersLive },
  meterList,
  meterLevel,
  renderProps,
  renderHeaders,
  providePanelHooks,
  /** The library's songs in library order, its label and folder. */
  library,
  libraryPanel: {
    renderLibrary,
    updateLibRow,
    /** The ids the list shows, in its order, and those with a drawn row. */
    shownIds: () => shownSongs().map((src) => src.id),
    drawnIds: () => [...libRows.keys()],
    activeLibId: () => activeLibId,
    /** The song in the preview player, whether it plays and how far it is. */
    preview: () => ({
      id: previewSrc?.id ?? null,
      playing: !!previewSrc && isPreviewing(previewSrc),
      time: previewTime(),
    }),
  },
  /** The remembered export choices. */
  exportSettings,
  /** The open beat mapper's working state, or null. */
  beatMapper: beatMapperState,
  /** The beat mapper's preview builder, for rendering it offline. */
  startBmPreview,
  /** The controller mapping in use, its learning and its access. */
  midi,
  /** The open note editor: its notes, moves, visible frames and bars on screen; null while closed. */
  noteEditor: noteEditorState,
  redrawNoteEditor,
  /** The take being recorded (or null), the one being saved, and a wait for the last one to be placed. */
  recording: {
    rec: () => {
      const r = recording();
      if (!r) return null;
      const { startAt, latency, t0, b0, frames, passes, punch, trackId, peak, loopWas, sampleRate } = r;
      return {
        startAt,
        latency,
        t0,
        b0,
        frames,
        passes,
        punch,
        trackId,
        peak,
        loopWas,
        sampleRate,
        blocks: r.chunks.length,
      };
    },
    onAudioThread: () => recording()?.capture?.onAudioThread ?? null,
    /** The running take's input node, for a test's own tap on what arrives. */
    input: () => recording()?.input ?? null,
    addCapturedBlock,
    saving: () => !!savingTake(),
    takeFinished,
    unwrittenMedia,
  },
  /** Every registered command as the menus and the keys see it now. */
  commands: () =>
    allCommands().map((cmd) => ({
      id: cmd.id,
      label: labelOf(cmd),
      keys: cmd.keys ?? [],
      hint: hintOf(cmd) ?? null,
      context: cmd.context ?? 'editor',
      groups: (cmd.place ?? []).flatMap((p) => (p.group ? [p.group] : [])),
      buttons: (cmd.place ?? []).flatMap((p) => (p.button ? [p.button.id] : [])),
    })),
};

export type TestHook = typeof testHook;

declare global {
  var wavelorn: TestHook;
}

export function installTestHook(): void {
  globalThis.wavelorn = testHook;
}
