// The transport's own controls beside its commands (ui/playCommands.ts): the metronome's volume
// slider in the toolbar, and the buttons and the timeline following playback as it starts and stops.

import { updateEditTools } from './commandButtons';
import { addToToolbar, element } from './toolbar';
import { redraw } from './view';
import { isPlaying, restartPlayback, transportChanged } from '../audio/playback';
import { editor } from '../model/editor';
import { onAfterEdit } from '../model/lifecycle';

/** Connects the slider; the returned function takes it away again. */
export function setUpTransport(): () => void {
  const volume = element('input', {
    id: 'metronomeVol',
    type: 'range',
    min: '0',
    max: '1',
    step: '0.05',
    title: 'Metronome volume',
  });
  addToToolbar(element('span', { class: 'mix-group' }, volume));

  const showVolume = (): void => {
    volume.value = String(editor.metronomeVol);
  };
  const onVolume = (event: Event): void => {
    editor.metronomeVol = Number(volume.value);
    // Clicks already scheduled keep their level: the released slider schedules them again.
    if (event.type === 'change' && isPlaying() && editor.metronomeOn) void restartPlayback();
  };
  volume.addEventListener('input', onVolume);
  volume.addEventListener('change', onVolume);
  const stopListening = transportChanged.listen(() => {
    updateEditTools();
    redraw();
  });
  // An opened project or an undo brings its own view settings.
  const stopFollowing = onAfterEdit('project', (news) => {
    if (news.view) showVolume();
  });
  showVolume();
  return () => {
    stopListening();
    stopFollowing();
    volume.remove();
  };
}
