// "Change voice (AI)": the voice changer sings the clip's vocal again with a voice model; the new
// voice goes on a track under the clip. "Add voice…" takes a model file and its index file.

import { desktop } from '../../desktop';
import type { VoiceModel } from '../bridge/voice';
import { stripExt } from '../model/formats';
import { toast } from '../model/messages';
import type { Clip } from '../model/project';
import { readSetting, writeSetting } from '../model/settingsStore';
import type { Source } from '../model/source';
import { el } from '../ui/dom';
import { messageOf } from './addons';
import { ToolDialog } from './toolDialog';
import { checkRow, choiceList, row, slider } from './toolForm';
import { beginRun, songName, songOf } from './toolRun';
import { pitchSteps } from './voiceChoices';
import { openVoiceTool, placeVoice, runInDialog, sendSong, voiceResultSource } from './voiceRun';

export const MODEL_KEY = 'kalvoren:voiceModel';
const HINT =
  'Works best on a vocals-only track: right-click the song → AI → Separate stems first, then change the voice on the Vocals track.';
const RIGHTS =
  "Only use voices you have the right to use: your own, or a model whose owner allows it. Don't use it to pass yourself off as a real person or to mislead listeners.";

const NO_MODEL = 'Add a voice model with "Add voice…" first.';

const pitchText = (p: number) => (p > 0 ? `+${p}` : p < 0 ? `−${-p}` : '0');

function fillPitches(list: HTMLSelectElement, keepKey: boolean): void {
  const was = Number(list.value) || 0;
  const steps = pitchSteps(keepKey);
  list.replaceChildren(
    ...steps.map((p) => {
      const option = el('option', { text: `${pitchText(p)} semitones` });
      option.value = String(p);
      return option;
    }),
  );
  list.value = String(steps.includes(was) ? was : 0);
}

function makeVoiceDialog() {
  const vcHint = el('div', { className: 'tool-notice', text: HINT });
  vcHint.id = 'vcHint';
  const vcModel = choiceList('vcModel', [], '');
  const vcAdd = el('button', {
    text: 'Add voice…',
    title: 'Add an RVC voice model (.pth file, plus its .index file if it has one)',
  });
  vcAdd.type = 'button';
  vcAdd.id = 'vcAdd';
  vcAdd.addEventListener('click', () => void addVoice());
  const vcPitch = choiceList('vcPitch', [], '0');
  const vcKeep = checkRow('vcKeep', 'Keep the key', true, "Only whole octaves, so the melody stays in the song's key");
  vcKeep.box.addEventListener('change', () => fillPitches(vcPitch, vcKeep.box.checked));
  fillPitches(vcPitch, true);
  const vcIndex = slider({
    id: 'vcIndex',
    min: 0,
    max: 1,
    step: 0.05,
    value: 0.5,
    show: (v) => `${Math.round(v * 100)}%`,
    tip: "How strongly the result follows the voice model's accent and tone (needs the model's .index file)",
  });
  const vcProtect = slider({
    id: 'vcProtect',
    min: 0,
    max: 0.5,
    step: 0.01,
    value: 0.33,
    show: (v) => v.toFixed(2),
    tip: 'Keeps breaths and consonants (s, t, k…) natural. Lower = more of the new voice, may sound robotic',
  });
  const vcMute = checkRow('vcMute', 'Mute the original track', true);
  const card = new ToolDialog({
    id: 'voiceDlg',
    title: 'Change voice (AI)',
    closeId: 'vcCancel',
    status: 'voice',
    start: { id: 'vcGo', label: 'Change voice', run: () => void runVoice() },
  });
  card.controls.append(
    vcHint,
    el('div', { className: 'tool-notice', text: RIGHTS }),
    row('Voice', vcModel, vcAdd),
    row('Pitch', vcPitch),
    vcKeep.view,
    row('Likeness', vcIndex.view),
    row('Protect', vcProtect.view),
    vcMute.view,
  );
  return { card, vcHint, vcModel, vcPitch, vcIndex, vcProtect, vcMute };
}

let made: ReturnType<typeof makeVoiceDialog> | null = null;
const voiceDlg = () => (made ??= makeVoiceDialog());
let voiceClip: Clip | null = null;

/** A song that is plainly a vocal by its name (a vocals stem, a recording called "vocal…"). */
function looksLikeVocal(src: Source): boolean {
  return /vocal|voice|acapella|a cappella/i.test(stripExt(src.name));
}

function showModels(models: readonly VoiceModel[], choose: string | null): void {
  const { vcModel } = voiceDlg();
  vcModel.replaceChildren(
    ...models.map((m) => {
      const option = el('option', { text: m.name });
      option.value = m.name;
      return option;
    }),
  );
  const wanted = choose ?? readSetting(MODEL_KEY);
  if (wanted && models.some((m) => m.name === wanted)) vcModel.value = wanted;
}

async function addVoice(): Promise<void> {
  if (!desktop) return;
  try {
    const pth = await desktop.pickOpenFile('Voice model', ['pth']);
    if (!pth) return;
    const index = await desktop.pickOpenFile('Voice model index (optional)', ['index']);
    const name = await desktop.voice.addModel(pth, index, stripExt(desktop.basename(pth)));
    showModels(await desktop.voice.models(), name);
    writeSetting(MODEL_KEY, name);
    toast(`Voice “${name}” added`);
  } catch (error) {
    toast(messageOf(error));
  }
}

export async function openVoice(clip: Clip): Promise<void> {
  const d = voiceDlg();
  voiceClip = clip;
  const src = await openVoiceTool(
    d.card,
    clip,
    () => void openVoice(clip),
    (song) => {
      d.vcHint.hidden = looksLikeVocal(song);
    },
  );
  if (!desktop || !src || d.card.busy) return;
  try {
    showModels(await desktop.voice.models(), null);
    if (d.vcModel.options.length === 0 && !d.card.info.textContent) {
      d.card.info.textContent = NO_MODEL;
    }
  } catch (error) {
    d.card.info.textContent = messageOf(error);
  }
}

export async function runVoice(): Promise<void> {
  const d = voiceDlg();
  const src = voiceClip && songOf(voiceClip);
  if (!desktop || !voiceClip || !src || d.card.busy) return;
  const model = d.vcModel.value;
  if (!model) {
    d.card.done(NO_MODEL);
    toast(NO_MODEL);
    return;
  }
  writeSetting(MODEL_KEY, model);
  const run = beginRun(voiceClip, src);
  const pitch = Number(d.vcPitch.value);
  const options = {
    model,
    pitch,
    indexRate: d.vcIndex.slider.valueAsNumber,
    protect: d.vcProtect.slider.valueAsNumber,
    name: songName(src),
  };
  const mute = d.vcMute.box.checked;
  await runInDialog(d.card, async () => {
    const res = await sendSong(d.card, 'Changing the voice', run, (wav, folder) =>
      desktop!.voice.convert(wav, { ...options, folder }),
    );
    const key = pitch % 12 === 0 ? (src.key ?? null) : undefined;
    const result = await voiceResultSource(run, res.path, 'Voice', key);
    const placed = await placeVoice(run, result, model, mute);
    return placed ? `The voice of “${songName(src)}” changed to ${model}` : 'The new voice is in the library';
  });
}
