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
  { keys: 'Ctrl + wheel / Shift + wheel', text: 'Zoom in and out around the mouse / every track taller or shorter' },
  { keys: 'Ctrl+D', text: 'Duplicate the selection right after itself', commands: ['edit.duplicate'] },
  { keys: 'Alt+drag or Ctrl+drag', text: 'Drag a copy of the clips, leaving the originals where they are' },
  {
    keys: 'Ctrl+G / Ctrl+Shift+G',
    text: 'Group the selected clips so they move together / ungroup them',
    commands: ['edit.group', 'edit.ungroup'],
  },
  { keys: 'Click the ruler or empty space', text: 'Move the playhead there; drag on empty space to select clips' },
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
  { keys: 'Drag clip edges', text: 'Trim the start or the end of a clip' },
  {
    keys: 'Loops',
    text: 'L switches looping; without a region it loops 4 bars from the playhead. Shift+drag a clip’s right edge to fill the space with copies (loop files do it without Shift)',
    commands: ['play.loop'],
  },
  { keys: 'Drag top corners', text: 'Fade in / fade out; right-click a corner for the fade’s shape' },
  { keys: 'T', text: "Tap along with the beat to set the selected clip's file tempo", commands: ['tempo.tap'] },
  {
    keys: 'Beatmapper',
    text: 'Tempo → Beatmapper: map a song bar by bar, even when its tempo drifts (a live drummer)',
    commands: ['tempo.beatMapper'],
  },
  {
    keys: 'D, then Shift+D',
    text: 'Mark a downbeat at the playhead, then measure the tempo on a downbeat some bars later',
    commands: ['tempo.markDownbeat', 'tempo.measure'],
  },
  { keys: 'M', text: 'Add a marker where the music is', commands: ['play.addMarker'] },
  { keys: '1 – 9', text: 'Jump to marker 1 to 9', commands: ['play.marker1'] },
  { keys: 'Tempo row', text: 'Double-click the ruler’s tempo row to change the tempo from there on' },
  { keys: 'Gradual tempo', text: 'Right-click a tempo change: glide into it instead of jumping' },
  { keys: 'N', text: 'Metronome on / off', commands: ['play.metronome'] },
  {
    keys: 'R',
    text: 'Record a voice-over from the microphone while the mix plays; R again to stop',
    commands: ['record.toggle'],
  },
  { keys: '∿ on a track', text: 'Show an automation line: volume, pan or an effect changing over time' },
  { keys: 'Overlapping clips', text: 'Clips that overlap on one track crossfade by themselves' },
  { keys: 'Clip → Pitch', text: 'Shift the pitch by semitones; the tempo stays the same', commands: ['clip.pitch'] },
  {
    keys: 'Vocal → Preset',
    text: 'A ready-made vocal sound (EQ, compression, echo, reverb) on the clip’s track',
    commands: ['vocal.preset'],
  },
  {
    keys: 'Vocal → Rider',
    text: 'Write a gain line that evens out the vocal’s level; Remove makes the line flat again',
    commands: ['vocal.rider'],
  },
  {
    keys: 'Vocal → Edit notes by hand',
    text: 'Move sung notes up or down; the vocal is sung again with them on a new track',
    commands: ['vocal.notes'],
  },
  {
    keys: '▾ next to Rec',
    text: 'Pick the microphone; count-in, hearing yourself, punch-in and loop recording',
    commands: ['record.input'],
  },
  {
    keys: 'Right-click → File → Show in folder',
    text: "Show the clip's audio file in the file manager, or copy where it is",
    commands: ['source.showInFolder'],
  },
  {
    keys: 'Clip → Bounce',
    text: 'Render the selected clips (or the loop region) into one new clip on a track of its own',
    commands: ['clip.bounce'],
  },
  { keys: 'Library headings', text: 'Click to sort by that column; again to reverse' },
  { keys: 'Master', text: 'The whole mix: its volume, and the limiter that keeps it from distorting' },
  {
    keys: '🎛 MIDI',
    text: 'Drive the editor from a MIDI controller: click Learn beside an action, then move a knob or press a button',
    commands: ['edit.midi'],
  },
  { keys: 'Export → Master', text: 'Master the mix to a loudness for streaming, CD or radio while exporting' },
  { keys: 'Export → Track list', text: 'Save the markers as a track list or a cue sheet' },
  { keys: 'Export → Files: Separate tracks', text: 'One file from each marker to the next' },
  { keys: 'Alt + mouse wheel', text: 'Make the track under the mouse taller or shorter' },
  {
    keys: 'Drag track bottom edge',
    text: 'Resize a track (the selected tracks with it); double-click: back to normal',
  },
  { keys: 'Shift+click headers', text: 'Select several tracks; mute, solo and volume act on all of them' },
  {
    keys: ', / .',
    text: 'Nudge the selected clips 10 ms earlier / later (with Shift: 1 ms)',
    commands: ['clips.nudgeEarlier', 'clips.nudgeLater'],
  },
  { keys: 'Drag white line', text: 'A clip’s volume (its gain line); in pan view its pan' },
  { keys: 'Double-click the line', text: 'Add a point to the line; double-click a point to remove it' },
  { keys: 'P', text: 'Show the clips’ pan lines instead of their gain lines, and back', commands: ['view.panView'] },
  { keys: 'FX button', text: 'A track’s effects: EQ, filter, echo, reverb' },
  { keys: 'Double-click slider', text: 'Back to its default' },
  { keys: 'Alt while dragging', text: 'Ignore snap' },
  { keys: 'F8', text: 'Snap on (beat) / off', commands: ['view.toggleSnap'] },
  { keys: 'Right-click track header', text: 'Duplicate, delete, add a track below, effects, height' },
  { keys: 'Delete', text: 'Delete the selected clips', commands: ['edit.delete'] },
  { keys: 'Shift+click', text: 'Add a clip to the selection, or take it out' },
  { keys: 'Ctrl+A', text: 'Select all clips', commands: ['edit.selectAll'] },
  { keys: 'Ctrl+Z / Ctrl+Y', text: 'Undo / redo', commands: ['edit.undo', 'edit.redo'] },
  { keys: 'Ctrl+S / Ctrl+O', text: 'Save the project / open one', commands: ['file.save', 'file.open'] },
  { keys: 'Drag on ruler', text: 'Set the loop region' },
  { keys: 'Scrollbar', text: 'Scroll; its − and + buttons zoom (the side bar’s: track heights)' },
  { keys: 'Home / End', text: 'Playhead to the start / to the end of the song', commands: ['play.start', 'play.end'] },
  { keys: 'Right-click clip', text: 'Every tool for that clip', commands: ['clip.pitch'] },
];
