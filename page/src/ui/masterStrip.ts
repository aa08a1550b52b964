// The master strip in the toolbar: the master volume slider with its value, the limiter switch
// and the master meter.

import { MASTER_METER } from '../audio/playback';
import { meterList, setMetersLive } from './meterList';
import { addToToolbar, element } from './toolbar';
import { dropUndo, pushUndo } from '../edit/editPath';
import { moveMasterVolume, setMasterVolume, toggleLimiter } from '../edit/master';
import { fmtDb } from '../model/formats';
import { onAfterEdit } from '../model/lifecycle';
import { MASTER_DB_MAX, MASTER_DB_MIN, masterSliderDb, masterSliderGain } from '../model/mixer';
import { state } from '../model/project';

/** Connects the strip; the returned function takes it away again. */
export function setUpMasterStrip(): () => void {
  const slider = element('input', {
    id: 'masterVol',
    type: 'range',
    min: String(MASTER_DB_MIN),
    max: String(MASTER_DB_MAX),
    step: '0.1',
    title: 'Master volume — double-click for 0 dB',
  });
  const value = element('span', { id: 'masterVal', class: 'master-value' });
  const limiter = element(
    'button',
    { id: 'limiterBtn', type: 'button', title: 'Limiter on/off — keeps the mix (and exports) from distorting' },
    'Limiter',
  );
  const meter = element('canvas', { id: 'masterMeter', class: 'master-meter' });
  const strip = element(
    'span',
    { class: 'mix-group', title: 'Master — the whole mix. The limiter stops it from distorting.' },
    'Master',
    slider,
    value,
    limiter,
    meter,
  );
  addToToolbar(strip);
  meterList.set(MASTER_METER, meter);
  setMetersLive(true);

  const show = (): void => {
    slider.value = String(masterSliderDb(state.master.volume));
    value.textContent = fmtDb(state.master.volume);
    limiter.classList.toggle('on', state.master.limiter);
  };
  // One undo step per press of the slider, dropped again when the press moved nothing.
  let gesture: { step: ReturnType<typeof pushUndo>; moved: boolean } | null = null;
  slider.addEventListener('pointerdown', () => {
    gesture = { step: pushUndo(), moved: false };
  });
  slider.addEventListener('pointerup', () => {
    if (gesture && !gesture.moved) dropUndo(gesture.step);
    gesture = null;
  });
  slider.addEventListener('input', () => {
    // Keys move the slider without a press: each step is an undo step of its own.
    if (gesture) gesture.moved = true;
    else pushUndo();
    moveMasterVolume(masterSliderGain(Number(slider.value)));
  });
  slider.addEventListener('dblclick', () => setMasterVolume(1));
  limiter.addEventListener('click', toggleLimiter);
  const stopShowing = onAfterEdit('project', (news) => {
    if (news.master) show();
  });
  show();
  return () => {
    stopShowing();
    if (meterList.get(MASTER_METER) === meter) meterList.delete(MASTER_METER);
    strip.remove();
  };
}
