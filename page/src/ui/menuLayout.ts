// The menu bar's layout: its ten entries and, in each, the item groups it shows between
// separators. Commands put themselves into groups (ui/commands.ts); the context menus reuse the
// same groups, so a command added to a group shows up everywhere that group is shown.

import { editor } from '../model/editor';
import { state, type Clip } from '../model/project';
import { selectedClips } from '../model/selection';

/** The lists of items that commands are placed in. */
export const ITEM_GROUPS = [
  'file.project',
  'file.library',
  /** A library row's menu: the song on the timeline, its preview. */
  'library.row',
  'file.export',
  'edit.history',
  'edit.clipboard',
  'edit.select',
  'edit.devices',
  /** The items of Edit ▸ "Paste attributes" and of the clip menu's. */
  'pasteAttributes',
  /** The clip menu's first item on a loop-recording take: comping. */
  'clip.take',
  /** Clip ▸ Pitch and Fades. */
  'clip.shape',
  /** Repeat, transition, reverse: inline in the Clip menu, "More editing" ▸ in the clip's context menu. */
  'clip.more',
  'clip.lines',
  /** Clip ▸ "File" ▸. */
  'clip.file',
  /** The items of that File ▸ submenu, about the clip's audio file. */
  'source.file',
  /** The clip's context menu's last section: the panels of the clip's track. */
  'clip.trackPanels',
  /** The empty lane menu's items while looping (bouncing the loop region). */
  'lane.loop',
  'track.add',
  /** The focused track's items, as in the track header's context menu. */
  'track.edit',
  'track.panels',
  'vocal.clean',
  'vocal.tune',
  'vocal.voices',
  'ai.tools',
  'tempo.project',
  /** The tempo items of the selected clip. */
  'tempo.clip',
  'play.transport',
  'play.options',
  'view.zoom',
  'view.tools',
  'help.shortcuts',
  'help.addons',
  'help.about',
] as const;
export type ItemGroup = (typeof ITEM_GROUPS)[number];

/** Groups shown together, then a separator before the next section that shows anything. */
export interface MenuSection {
  readonly groups: readonly ItemGroup[];
  /** While false the section shows `otherwise` as a single disabled item. */
  readonly needs?: () => boolean;
  readonly otherwise?: string;
}

export interface BarMenu {
  readonly id: string;
  readonly label: string;
  readonly sections: readonly MenuSection[];
}

/** The clip the Clip, Vocal, AI and Tempo menus work on: the earliest-starting selected clip. */
export function selectedClip(): Clip | null {
  let first: Clip | null = null;
  for (const c of selectedClips()) if (!first || c.startBeat < first.startBeat) first = c;
  return first;
}

const hasClip = () => selectedClip() !== null;
const hasTrack = () => state.tracks.some((t) => t.id === editor.focusTrackId);
const SELECT_A_CLIP = 'Select a clip on the timeline first';

export const MENUBAR: readonly BarMenu[] = [
  {
    id: 'file',
    label: 'File',
    sections: [{ groups: ['file.project'] }, { groups: ['file.library'] }, { groups: ['file.export'] }],
  },
  {
    id: 'edit',
    label: 'Edit',
    sections: [
      { groups: ['edit.history'] },
      { groups: ['edit.clipboard'] },
      { groups: ['edit.select'] },
      { groups: ['edit.devices'] },
    ],
  },
  {
    id: 'clip',
    label: 'Clip',
    sections: [
      { groups: ['clip.shape', 'clip.more'], needs: hasClip, otherwise: SELECT_A_CLIP },
      { groups: ['clip.lines'], needs: hasClip },
      { groups: ['clip.file'], needs: hasClip },
    ],
  },
  {
    id: 'track',
    label: 'Track',
    sections: [
      { groups: ['track.add'] },
      { groups: ['track.edit'], needs: hasTrack, otherwise: 'Click a track to work on it' },
      { groups: ['track.panels'], needs: hasTrack },
    ],
  },
  {
    id: 'vocal',
    label: 'Vocal',
    sections: [
      { groups: ['vocal.clean'], needs: hasClip, otherwise: SELECT_A_CLIP },
      { groups: ['vocal.tune'], needs: hasClip },
      { groups: ['vocal.voices'], needs: hasClip },
    ],
  },
  { id: 'ai', label: 'AI', sections: [{ groups: ['ai.tools'], needs: hasClip, otherwise: SELECT_A_CLIP }] },
  {
    id: 'tempo',
    label: 'Tempo',
    sections: [
      { groups: ['tempo.project'] },
      { groups: ['tempo.clip'], needs: hasClip, otherwise: 'Select a clip for the Beatmapper' },
    ],
  },
  {
    id: 'play',
    label: 'Play',
    sections: [{ groups: ['play.transport'] }, { groups: ['play.options'] }],
  },
  { id: 'view', label: 'View', sections: [{ groups: ['view.zoom'] }, { groups: ['view.tools'] }] },
  {
    id: 'help',
    label: 'Help',
    sections: [{ groups: ['help.shortcuts'] }, { groups: ['help.addons'] }, { groups: ['help.about'] }],
  },
];
