// "Clean up vocal": noise, room echo, breaths, pops and clicks taken out of the clip's vocal by
// the clean-up tool; the cleaned vocal goes on a new track under the clip.

import { desktop } from '../../desktop';
import { toast } from '../model/messages';
import type { Clip } from '../model/project';
import { ToolDialog } from './toolDialog';
import { checkRow, choiceList, row } from './toolForm';
import { songName, songOf } from './toolRun';
import { cleanupArgs, NOTHING_TO_CLEAN, type CleanupChoices } from './voiceChoices';
import { openVoiceTool, processVocalClip, runInDialog } from './voiceRun';

function makeCleanupDialog() {
  const clNoise = choiceList(
    'clNoise',
    [
      ['off', 'Leave it'],
      ['light', 'Light — natural, a little room tone left'],
      ['medium', 'Medium'],
      ['strong', 'Strong — removes all it can'],
    ],
    'medium',
    'AI noise removal: hiss, hum, computer fans, room noise',
  );
  const clRoom = choiceList(
    'clRoom',
    [
      ['off', 'Leave it'],
      ['light', 'Light'],
      ['strong', 'Strong'],
    ],
    'off',
    "Shortens the room's echo after each word, for a drier, closer sound",
  );
  const clBreaths = choiceList(
    'clBreaths',
    [
      ['0', 'Leave them'],
      ['6', 'A little quieter (−6 dB)'],
      ['10', 'Quieter (−10 dB)'],
      ['16', 'Much quieter (−16 dB)'],
    ],
    '10',
    'Breaths are turned down, not cut out — that sounds natural',
  );
  const clPlosives = checkRow('clPlosives', 'Soften "p" and "b" pops', true);
  const clClicks = checkRow('clClicks', 'Remove mouth clicks and lip smacks', true);
  const clMute = checkRow('clMute', 'Mute the original track', true);
  const card = new ToolDialog({
    id: 'cleanDlg',
    title: 'Clean up vocal',
    closeId: 'clCancel',
    status: 'clean',
    start: { id: 'clGo', label: 'Clean up', run: () => void runCleanup() },
  });
  card.controls.append(
    row('Noise', clNoise),
    row('Room echo', clRoom),
    row('Breaths', clBreaths),
    clPlosives.view,
    clClicks.view,
    clMute.view,
  );
  const choices = (): CleanupChoices => ({
    noise: clNoise.value as CleanupChoices['noise'],
    room: clRoom.value as CleanupChoices['room'],
    breaths: Number(clBreaths.value) as CleanupChoices['breaths'],
    plosives: clPlosives.box.checked,
    clicks: clClicks.box.checked,
  });
  return { card, choices, clMute };
}

let made: ReturnType<typeof makeCleanupDialog> | null = null;
const cleanDlg = () => (made ??= makeCleanupDialog());
let cleanClip: Clip | null = null;

export async function openCleanup(clip: Clip): Promise<void> {
  cleanClip = clip;
  await openVoiceTool(cleanDlg().card, clip, () => void openCleanup(clip));
}

export async function runCleanup(): Promise<void> {
  const d = cleanDlg();
  const src = cleanClip && songOf(cleanClip);
  if (!desktop || !cleanClip || !src || d.card.busy) return;
  const args = cleanupArgs(d.choices());
  if (!args) {
    d.card.done(NOTHING_TO_CLEAN);
    toast(NOTHING_TO_CLEAN);
    return;
  }
  const clip = cleanClip;
  const mute = d.clMute.box.checked;
  await runInDialog(d.card, async () => {
    const { placed } = await processVocalClip(clip, {
      card: d.card,
      label: 'Cleaning up',
      call: (wav, folder) => desktop!.voice.tool(wav, { tool: 'cleanup', args, name: songName(src), folder }),
      trackName: 'Cleaned vocal',
      color: '#7ddc6f',
      mute,
    });
    return placed ? `Cleaned “${songName(src)}”` : 'The cleaned vocal is in the library';
  });
}
