// "Auto-tune": pulls the clip's vocal onto the notes of a key and places it on a new track.

import { desktop } from '../../desktop';
import type { Clip } from '../model/project';
import { chosenKey, fillKeyControls, keyControls } from './keyControls';
import { ToolDialog } from './toolDialog';
import { checkRow, row, slider } from './toolForm';
import { beginRun, songName, songOf } from './toolRun';
import { tuneSpeedMs } from './voiceChoices';
import { openVoiceTool, placeVoice, runInDialog, sendSong, voiceResultSource } from './voiceRun';

function makeTuneDialog() {
  const keys = keyControls('at', 'Chromatic (any note)', 'chromatic');
  const atSpeed = slider({
    id: 'atSpeed',
    min: 0,
    max: 100,
    step: 1,
    value: 45,
    ends: ['Natural', 'Robotic'],
    tip: 'How quickly notes are pulled into tune: natural keeps the slides and vibrato; robotic snaps instantly (the hard-tune sound)',
  });
  const atSmooth = slider({
    id: 'atSmooth',
    min: 0,
    max: 100,
    step: 1,
    value: 40,
    ends: ['Off', 'Steady'],
    tip: 'Steadies wobbly, shaky notes so each one sits still — slides between notes are kept',
  });
  const atPolish = checkRow(
    'atPolish',
    'Polish the tone: even out volume, soften harsh "s" sounds',
    true,
    'Gentle compression (evens out loud and quiet words), a de-esser (softens harsh s and sh sounds) and a low cut (removes rumble)',
  );
  const atMute = checkRow('atMute', 'Mute the original track', true);
  const card = new ToolDialog({
    id: 'tuneDlg',
    title: 'Auto-tune',
    closeId: 'atCancel',
    status: 'tune',
    start: { id: 'atGo', label: 'Auto-tune', run: () => void runTune() },
  });
  card.controls.append(
    row('Key', keys.key, keys.scale),
    keys.info,
    row('Effect', atSpeed.view),
    row('Smooth', atSmooth.view),
    atPolish.view,
    atMute.view,
  );
  return { card, keys, atSpeed, atSmooth, atPolish, atMute };
}

let made: ReturnType<typeof makeTuneDialog> | null = null;
const tuneDlg = () => (made ??= makeTuneDialog());
let tuneClip: Clip | null = null;

/** The auto-tune speed in ms from the dialog's Effect slider. */
export function currentTuneSpeedMs(): number {
  return tuneSpeedMs(tuneDlg().atSpeed.slider.valueAsNumber);
}

export async function openTune(clip: Clip): Promise<void> {
  const d = tuneDlg();
  tuneClip = clip;
  await openVoiceTool(
    d.card,
    clip,
    () => void openTune(clip),
    (src) => fillKeyControls(d.keys.key, d.keys.scale, d.keys.info, src),
  );
}

export async function runTune(): Promise<void> {
  const d = tuneDlg();
  const src = tuneClip && songOf(tuneClip);
  if (!desktop || !tuneClip || !src || d.card.busy) return;
  const run = beginRun(tuneClip, src);
  const { key, scale, label, resultKey } = chosenKey(d.keys, src);
  const options = {
    key,
    scale,
    speed: currentTuneSpeedMs(),
    smooth: d.atSmooth.slider.valueAsNumber,
    polish: d.atPolish.box.checked,
    label,
    name: songName(src),
  };
  const mute = d.atMute.box.checked;
  await runInDialog(d.card, async () => {
    const res = await sendSong(d.card, 'Auto-tuning', run, (wav, folder) =>
      desktop!.voice.autotune(wav, { ...options, folder }),
    );
    const result = await voiceResultSource(run, res.path, 'Auto-tune', resultKey);
    const placed = await placeVoice(run, result, '', mute, `Auto-tune (${label})`, '#4fe0d0');
    return placed ? `Auto-tuned “${songName(src)}” (${label})` : `The auto-tuned vocal is in the library`;
  });
}
