// The clip's AI and Vocal menu items that open the stem and voice tool dialogs on the selected clip.

import type { Clip } from '../model/project';
import { addCommand } from '../ui/commands';
import type { ItemGroup } from '../ui/menuLayout';
import { selectedClip } from '../ui/menuLayout';
import { addAboutCommands } from './about';
import { openCleanup } from './cleanupDialog';
import { openHarmony } from './harmonyDialog';
import { openNoteEditor } from './noteEditor';
import { openStems } from './stemsDialog';
import { openTune } from './tuneDialog';
import { openVoice } from './voiceDialog';

const TOOLS: readonly (readonly [id: string, label: string, group: ItemGroup, open: (clip: Clip) => Promise<void>])[] =
  [
    ['vocal.cleanup', 'Clean up (noise, breaths, pops)…', 'vocal.clean', openCleanup],
    ['vocal.autotune', 'Auto-tune…', 'vocal.tune', openTune],
    ['vocal.notes', 'Edit notes by hand…', 'vocal.tune', openNoteEditor],
    ['vocal.harmonies', 'Add harmonies…', 'vocal.voices', (clip) => openHarmony(clip)],
    ['vocal.double', 'Double-track…', 'vocal.voices', (clip) => openHarmony(clip, true)],
    ['ai.stems', 'Separate stems (vocals, drums…)…', 'ai.tools', openStems],
    ['ai.voice', 'Change voice…', 'ai.tools', openVoice],
  ];

export function addAiCommands(): void {
  addAboutCommands();
  for (const [id, label, group, open] of TOOLS) {
    addCommand({
      id,
      label,
      place: [{ group }],
      run: () => {
        const clip = selectedClip();
        if (clip) void open(clip);
      },
    });
  }
}
