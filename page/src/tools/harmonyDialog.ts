// "Add harmonies": the harmony maker sings the clip's vocal again at other notes of the key (or
// doubles it); each voice goes on a track of its own under the clip, spread left and right.

import { desktop } from '../../desktop';
import { toast } from '../model/messages';
import type { Clip } from '../model/project';
import { chosenKey, fillKeyControls, keyControls } from './keyControls';
import { ToolDialog } from './toolDialog';
import { checkRow, row, slider } from './toolForm';
import { placeDecoded, type PlacedResult } from './toolResults';
import { beginRun, songName, songOf } from './toolRun';
import { harmonyPans, isDouble } from './voiceChoices';
import { openVoiceTool, runInDialog, sendSong, voiceResultSource } from './voiceRun';

const VOICES: readonly (readonly [string, string, boolean])[] = [
  ['3up', '3rd above', true],
  ['5up', '5th above', false],
  ['6up', '6th above', false],
  ['8up', 'Octave above', false],
  ['3down', '3rd below', true],
  ['4down', '4th below', false],
  ['8down', 'Octave below', false],
  ['dbl', 'Double-track the lead', false],
];
const NO_KEY = 'No key was found for this song: pick one, or use fixed intervals.';
const DOUBLE_TIP = 'Two copies at the same notes, each a little different, left and right — a thicker, wider lead';

function makeHarmonyDialog() {
  const keys = keyControls('hm', 'Fixed intervals (ignore the key)', 'major');
  const boxes = VOICES.map(([value, label, ticked]) => {
    const check = checkRow(`hmVoice-${value}`, label, ticked, value === 'dbl' ? DOUBLE_TIP : '');
    check.box.value = value;
    return check;
  });
  const hmVoices = document.createElement('div');
  hmVoices.id = 'hmVoices';
  hmVoices.className = 'tool-voices';
  hmVoices.append(...boxes.map((b) => b.view));
  const hmLoose = slider({
    id: 'hmLoose',
    min: 0,
    max: 100,
    step: 1,
    value: 50,
    ends: ['Exact', 'Loose'],
    tip: 'Small timing and pitch differences per voice, so they sound like separate takes',
  });
  const hmLevel = slider({
    id: 'hmLevel',
    min: -18,
    max: 0,
    step: 1,
    value: -6,
    show: (v) => `${v} dB`,
    tip: 'How loud each harmony is compared with the lead',
  });
  const hmSpread = checkRow('hmSpread', 'Spread them left and right', true);
  const card = new ToolDialog({
    id: 'harmDlg',
    title: 'Add harmonies',
    closeId: 'hmCancel',
    status: 'harm',
    start: { id: 'hmGo', label: 'Add harmonies', run: () => void runHarmony() },
  });
  card.controls.append(
    row('Key', keys.key, keys.scale),
    keys.info,
    row('Voices', hmVoices),
    row('Looseness', hmLoose.view),
    row('Volume', hmLevel.view),
    hmSpread.view,
  );
  return { card, keys, boxes, hmLoose, hmLevel, hmSpread };
}

let made: ReturnType<typeof makeHarmonyDialog> | null = null;
const harmDlg = () => (made ??= makeHarmonyDialog());
let harmClip: Clip | null = null;

/** Opens the dialog on the clip; `onlyDouble` leaves only the double-track voice ticked. */
/** Opens the dialog on the clip; `onlyDouble` leaves only the double-track voice ticked. */
export async function openHarmony(clip: Clip, onlyDouble = false): Promise<void> {
  const d = harmDlg();
  harmClip = clip;
  if (onlyDouble) for (const { box } of d.boxes) box.checked = box.value === 'dbl';
  await openVoiceTool(
    d.card,
    clip,
    () => void openHarmony(clip),
    (src) => fillKeyControls(d.keys.key, d.keys.scale, d.keys.info, src, 'chromatic', NO_KEY),
  );
}

export async function runHarmony(): Promise<void> {
  const d = harmDlg();
  const src = harmClip && songOf(harmClip);
  if (!desktop || !harmClip || !src || d.card.busy) return;
  const voices = d.boxes.filter((b) => b.box.checked).map((b) => b.box.value);
  if (voices.length === 0) {
    toast('Tick at least one voice');
    return;
  }
  const run = beginRun(harmClip, src);
  const { key, scale, resultKey } = chosenKey(d.keys, src);
  const looseness = d.hmLoose.slider.valueAsNumber;
  const volume = 10 ** (d.hmLevel.slider.valueAsNumber / 20);
  const spread = d.hmSpread.box.checked;
  await runInDialog(d.card, async () => {
    const { files } = await sendSong(d.card, 'Making harmonies', run, (wav, folder) =>
      desktop!.voice.harmony(wav, { key, scale, voices, looseness, name: songName(src), folder }),
    );
    const pans = harmonyPans(
      files.map((f) => f.voice),
      spread,
    );
    let doubles = 0;
    const results: PlacedResult[] = [];
    for (const [i, file] of files.entries()) {
      const result = await voiceResultSource(run, file.path, 'Harmonies', resultKey);
      const double = isDouble(file.voice);
      const name = double ? `Double — ${doubles++ % 2 === 0 ? 'left' : 'right'}` : `Harmony — ${file.label}`;
      results.push({ name, color: double ? '#ff8fb1' : '#ffb347', src: result, volume, pan: pans[i]! });
    }
    const placed = await placeDecoded(run, results, false);
    const n = results.length;
    return placed.length ? `${n} harmony voice${n === 1 ? '' : 's'} added` : 'The harmonies are in the library';
  });
}
