// The Play menu's commands with their keys and buttons: the transport bar (⏮ ⇤ ▶ ■ ⇥ ⏭), Loop and
// the metronome in the toolbar, and the keys that move the playhead.

import { addCommand } from './commands';
import { toggleLoop } from './editModes';
import { goToEnd, goToStart, jumpEdit, jumpMarker, positionBeat, stepPlayhead } from './navigation';
import { jumpToMarker } from './rulerMouse';
import { isPlaying, pause, seek, startPlay, stopAndReturn, toggleMetronome } from '../audio/playback';
import { addMarker } from '../edit/flags';
import { editor } from '../model/editor';
import { state } from '../model/project';

const TRANSPORT = 'transport';
const PLAY_OPTIONS = 'tbPlayback';

/** Space: stop and return while playing, else play from the playhead. */
export function togglePlayStop(): void {
  if (isPlaying()) stopAndReturn();
  else void startPlay();
}

/** The Play button: pause where it is while playing, else play from the playhead. */
function togglePlayPause(): void {
  if (isPlaying()) pause();
  else void startPlay();
}

export function addPlayCommands(): void {
  // Added in the transport bar's order; the Play menu lists them in its own (`before`).
  addCommand({
    id: 'play.start',
    label: 'Go to start',
    keys: ['Home'],
    place: [
      { group: 'play.transport' },
      { button: { row: TRANSPORT, id: 'btnStart', text: '⏮', tip: 'Go to the start of the timeline (Home)' } },
    ],
    run: goToStart,
  });
  addCommand({
    id: 'play.prevEdit',
    label: 'Back to the previous edit',
    keys: ['Ctrl+Left'],
    place: [
      { group: 'play.transport' },
      {
        button: {
          row: TRANSPORT,
          id: 'btnPrevEdit',
          text: '⇤',
          tip: 'Back to the start of the current clip on this track — press again for the one before (Ctrl+←)',
        },
      },
    ],
    run: () => jumpEdit(-1),
  });
  addCommand({
    id: 'play.playPause',
    label: () => (isPlaying() ? 'Pause' : 'Play'),
    keys: ['Space'],
    place: [
      { group: 'play.transport', before: 'play.start' },
      {
        button: { row: TRANSPORT, id: 'playBtn', text: () => (isPlaying() ? '❚❚' : '▶'), tip: 'Play / Pause (Space)' },
      },
    ],
    // The key stops and returns; the button and the menu item pause where playback is.
    run: (how) => (how.via === 'key' ? togglePlayStop() : togglePlayPause()),
  });
  addCommand({
    id: 'play.stop',
    label: 'Stop',
    place: [
      { group: 'play.transport', before: 'play.start' },
      { button: { row: TRANSPORT, id: 'stopBtn', text: '■', tip: 'Stop and return (Space while playing)' } },
    ],
    run: () => (isPlaying() ? stopAndReturn() : seek(0)),
  });
  addCommand({
    id: 'play.nextEdit',
    label: 'On to the next edit',
    keys: ['Ctrl+Right'],
    place: [
      { group: 'play.transport' },
      {
        button: {
          row: TRANSPORT,
          id: 'btnNextEdit',
          text: '⇥',
          tip: 'Forward to the next clip start or end on this track (Ctrl+→)',
        },
      },
    ],
    run: () => jumpEdit(1),
  });
  addCommand({
    id: 'play.end',
    label: 'Go to end',
    keys: ['End'],
    place: [
      { group: 'play.transport', before: 'play.prevEdit' },
      { button: { row: TRANSPORT, id: 'btnEnd', text: '⏭', tip: 'Go to the end of the timeline (End)' } },
    ],
    // The key leaves the view where it is (docs/keyboard.md).
    run: (how) => goToEnd(how.via !== 'key'),
  });

  addCommand({
    id: 'play.loop',
    label: 'Loop',
    keys: ['L'],
    checked: () => editor.loop.on,
    place: [
      { group: 'play.options' },
      {
        button: {
          row: PLAY_OPTIONS,
          id: 'btnLoop',
          text: '⟲ Loop',
          tip: 'Loop region on/off (L). Drag on the ruler to set it.',
        },
      },
    ],
    run: toggleLoop,
  });
  addCommand({
    id: 'play.metronome',
    label: 'Metronome',
    keys: ['N'],
    checked: () => editor.metronomeOn,
    place: [
      { group: 'play.options' },
      {
        button: {
          row: PLAY_OPTIONS,
          id: 'metronomeBtn',
          text: '♩ Metronome',
          tip: 'Metronome (N) — clicks on every beat, following the tempo and tempo changes. Use it to check the detected beat.',
        },
      },
    ],
    run: toggleMetronome,
  });

  // Held, the arrows keep stepping; a held Alt+arrow jumps once.
  const steps: Array<[string, string, string, () => void]> = [
    ['play.barBack', 'A bar back', 'Left', () => stepPlayhead(-state.beatsPerBar)],
    ['play.barOn', 'A bar on', 'Right', () => stepPlayhead(state.beatsPerBar)],
    ['play.beatBack', 'A beat back', 'Shift+Left', () => stepPlayhead(-1)],
    ['play.beatOn', 'A beat on', 'Shift+Right', () => stepPlayhead(1)],
  ];
  for (const [id, label, key, run] of steps) addCommand({ id, label, keys: [key], repeats: true, run });
  addCommand({ id: 'play.markerBack', label: 'The marker before', keys: ['Alt+Left'], run: () => jumpMarker(-1) });
  addCommand({ id: 'play.markerOn', label: 'The marker after', keys: ['Alt+Right'], run: () => jumpMarker(1) });
  // M marks where the music is (while playing, the live position) without asking for a name.
  addCommand({ id: 'play.addMarker', label: 'Add a marker', keys: ['M'], run: () => addMarker(positionBeat()) });
  for (let n = 1; n <= 9; n++) {
    addCommand({ id: `play.marker${n}`, label: `Go to marker ${n}`, keys: [String(n)], run: () => jumpToMarker(n) });
  }
}
