// The transport: Play / Pause and Stop and return in the transport bar, the metronome with its
// volume in the toolbar. The timeline's frame loop moves the clock and ends playback at its end.

import { addToToolbar, element } from './toolbar';
import {
  isPlaying,
  pause,
  restartPlayback,
  seek,
  startPlay,
  stopAndReturn,
  toggleMetronome,
  transportChanged,
} from '../audio/playback';
import { editor } from '../model/editor';
import { onAfterEdit } from '../model/lifecycle';
import { redraw } from './view';

interface TransportControls {
  readonly play: HTMLButtonElement;
  readonly stop: HTMLButtonElement;
  readonly metronome: HTMLButtonElement;
  readonly volume: HTMLInputElement;
}

function makeControls(): TransportControls {
  const controls: TransportControls = {
    play: element('button', { id: 'playBtn', type: 'button', title: 'Play / Pause (Space)' }, '▶'),
    stop: element('button', { id: 'stopBtn', type: 'button', title: 'Stop and return (Space while playing)' }, '■'),
    metronome: element(
      'button',
      {
        id: 'metronomeBtn',
        type: 'button',
        title:
          'Metronome (N) — clicks on every beat, following the tempo and tempo changes. Use it to check the detected beat.',
      },
      '♩ Metronome',
    ),
    volume: element('input', {
      id: 'metronomeVol',
      type: 'range',
      min: '0',
      max: '1',
      step: '0.05',
      title: 'Metronome volume',
    }),
  };
  document.getElementById('transport')?.append(controls.play, controls.stop);
  addToToolbar(element('span', { class: 'mix-group' }, controls.metronome, controls.volume));
  return controls;
}

export function togglePlayPause(): void {
  if (isPlaying()) pause();
  else void startPlay();
}

/** Space: stop and return while playing, else play from the playhead. */
export function togglePlayStop(): void {
  if (isPlaying()) stopAndReturn();
  else void startPlay();
}

/** Connects the controls and the keys; the returned function takes them away again. */
export function setUpTransport(): () => void {
  const c = makeControls();

  const showMetronome = (): void => {
    c.metronome.classList.toggle('on', editor.metronomeOn);
    c.volume.value = String(editor.metronomeVol);
  };
  const showTransport = (): void => {
    c.play.textContent = isPlaying() ? '❚❚' : '▶';
    redraw();
  };
  const switchMetronome = (): void => {
    toggleMetronome();
    showMetronome();
  };
  const onStop = (): void => {
    if (isPlaying()) stopAndReturn();
    else seek(0);
  };
  const onVolume = (event: Event): void => {
    editor.metronomeVol = Number(c.volume.value);
    // Clicks already scheduled keep their level: the released slider schedules them again.
    if (event.type === 'change' && isPlaying() && editor.metronomeOn) void restartPlayback();
  };
  const onKey = (event: KeyboardEvent): void => {
    if (event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target as HTMLElement | null;
    if (target?.closest('input[type="text"], input[type="number"], textarea, select, [contenteditable="true"]')) return;
    if (event.code === 'Space') {
      event.preventDefault();
      // A focused button would otherwise take the Space as its own click.
      target?.blur();
      togglePlayStop();
    } else if (event.key === 'n' || event.key === 'N') {
      switchMetronome();
    }
  };

  c.play.addEventListener('click', togglePlayPause);
  c.stop.addEventListener('click', onStop);
  c.metronome.addEventListener('click', switchMetronome);
  c.volume.addEventListener('input', onVolume);
  c.volume.addEventListener('change', onVolume);
  document.addEventListener('keydown', onKey);
  const stopListening = transportChanged.listen(showTransport);
  // An opened project or an undo brings its own view settings.
  const stopFollowing = onAfterEdit('project', (news) => {
    if (news.view) showMetronome();
  });
  showMetronome();
  showTransport();
  return () => {
    document.removeEventListener('keydown', onKey);
    stopListening();
    stopFollowing();
    for (const el of Object.values(c) as HTMLElement[]) el.remove();
  };
}
