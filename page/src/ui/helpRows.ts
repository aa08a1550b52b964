// The rows of the shortcuts table in the help overlay, in the order they are shown: a key or a
// gesture and what it does. A row arrives with the feature it describes; a row naming commands is
// shown only while those commands exist.

export interface HelpRow {
  readonly keys: string;
  readonly text: string;
  /** Ids of the commands the row describes. */
  readonly commands?: readonly string[];
}

export const HELP_ROWS: readonly HelpRow[] = [
  { keys: 'Space', text: 'Play / stop (returns to where you started)', commands: ['play.playPause'] },
  { keys: 'S', text: 'Split the selected clips (or every clip) at the playhead', commands: ['edit.split'] },
  { keys: 'V / C', text: 'Select / move tool · split tool', commands: ['view.selectTool', 'view.splitTool'] },
  {
    keys: 'Ctrl+C / X / V',
    text: 'Copy, cut, paste at the playhead',
    commands: ['edit.copy', 'edit.cut', 'edit.paste'],
  },
  {
    keys: 'Ctrl+Shift+V',
    text: "Paste a copied clip's settings onto the selected clips",
    commands: ['edit.paste.all'],
  },
  {
    keys: 'Ctrl+← / Ctrl+→ (⇤ ⇥)',
    text: 'Back / on to the clip edges of the current track',
    commands: ['play.prevEdit', 'play.nextEdit'],
  },
  { keys: 'Ctrl+D', text: 'Duplicate the selection right after itself', commands: ['edit.duplicate'] },
  {
    keys: 'Ctrl+G / Ctrl+Shift+G',
    text: 'Group the selected clips so they move together / ungroup them',
    commands: ['edit.group', 'edit.ungroup'],
  },
  {
    keys: '← / →',
    text: 'Playhead a bar back / on (with Shift: a beat), also while playing',
    commands: ['play.barBack', 'play.barOn'],
  },
  {
    keys: '↑ / ↓ · Page Up / Page Down',
    text: 'Scroll the tracks up / down (with Shift: a page) · scroll left / right',
    commands: ['view.scrollUp', 'view.pageLeft'],
  },
  {
    keys: '+ / − (or Ctrl + / −)',
    text: 'Zoom in / out around the playhead',
    commands: ['view.zoomIn', 'view.zoomOut'],
  },
  {
    keys: '] / [ (or Ctrl+↑ / Ctrl+↓)',
    text: 'Taller / shorter tracks',
    commands: ['view.tallerTracks', 'view.shorterTracks'],
  },
  {
    keys: 'Right-click empty space',
    text: 'Import tracks here, paste here, select all, the track’s items',
    commands: ['edit.selectAll'],
  },
  {
    keys: 'Loops',
    text: 'L switches looping; without a region it loops 4 bars from the playhead',
    commands: ['play.loop'],
  },
  { keys: 'T', text: "Tap along with the beat to set the selected clip's file tempo", commands: ['tempo.tap'] },
  {
    keys: 'D, then Shift+D',
    text: 'Mark a downbeat at the playhead, then measure the tempo on a downbeat some bars later',
    commands: ['tempo.markDownbeat', 'tempo.measure'],
  },
  { keys: 'N', text: 'Metronome on / off', commands: ['play.metronome'] },
  { keys: 'Clip → Pitch', text: 'Shift the pitch by semitones; the tempo stays the same', commands: ['clip.pitch'] },
  {
    keys: 'Right-click → File → Show in folder',
    text: "Show the clip's audio file in the file manager, or copy where it is",
    commands: ['source.showInFolder'],
  },
  { keys: 'Master', text: 'The whole mix: its volume, and the limiter that keeps it from distorting' },
  {
    keys: ', / .',
    text: 'Nudge the selected clips 10 ms earlier / later (with Shift: 1 ms)',
    commands: ['clips.nudgeEarlier', 'clips.nudgeLater'],
  },
  { keys: 'F8', text: 'Snap on (beat) / off', commands: ['view.toggleSnap'] },
  { keys: 'Delete', text: 'Delete the selected clips', commands: ['edit.delete'] },
  { keys: 'Ctrl+A', text: 'Select all clips', commands: ['edit.selectAll'] },
  { keys: 'Ctrl+Z / Ctrl+Y', text: 'Undo / redo', commands: ['edit.undo', 'edit.redo'] },
  { keys: 'Ctrl+S / Ctrl+O', text: 'Save the project / open one', commands: ['file.save', 'file.open'] },
  { keys: 'Scrollbar', text: 'Scroll; its − and + buttons zoom (the side bar’s: track heights)' },
  { keys: 'Home / End', text: 'Playhead to the start / to the end of the song', commands: ['play.start', 'play.end'] },
  { keys: 'Right-click clip', text: 'Every tool for that clip', commands: ['clip.pitch'] },
];
