// "Edit notes by hand…": the notes tool finds the sung notes of the clip's vocal, the user moves
// some of them up or down, and the tool re-sings the vocal with those moves onto a new track
// under the clip. The dialog's state lives only while it is open: Close forgets the moves.

import { desktop } from '../../desktop';
import { setStatus, toast } from '../model/messages';
import type { Clip } from '../model/project';
import type { Source } from '../model/source';
import { showDialog } from '../ui/dialog';
import { el } from '../ui/dom';
import { messageOf } from './addons';
import { noteCanvas, type NoteCanvas } from './noteCanvas';
import { barOf, editsText, noteViewFor, readAnalysis, snapAll, type NoteView } from './noteEdits';
import type { ProgressView } from './toolProgress';
import { checkRow } from './toolForm';
import { songName, songOf, songWavBytes } from './toolRun';
import { processVocalClip } from './voiceRun';

const HINT =
  'Drag a note up or down · double-click it to put it exactly on the note · Alt-drag for fine moves · wheel zooms, drag the background to scroll';

const notes = (n: number) => `${n} note${n === 1 ? '' : 's'}`;

/** The open dialog `noteDlg`, on one clip. */
class NoteDialog implements ProgressView {
  view: NoteView | null = null;
  applying = false;
  readonly surface: NoteCanvas = noteCanvas(() => this.view);
  readonly mute = checkRow('neMute', 'Mute the original', true);
  readonly bar = el('progress', { className: 'tool-bar' });
  readonly progressBox = el('div', { className: 'tool-progress' }, this.bar);
  readonly message = el('div', { className: 'tool-message' });
  readonly #closed: Promise<unknown>;
  readonly #panel: HTMLElement | null;

  constructor(
    readonly clip: Clip,
    readonly src: Source,
  ) {
    this.progressBox.hidden = true;
    this.bar.max = 1;
    const body = el(
      'div',
      { className: 'ne-body' },
      this.surface.canvas,
      this.mute.view,
      this.progressBox,
      this.message,
    );
    this.#closed = showDialog<'close'>({
      id: 'noteDlg',
      title: `Note editor — ${songName(src)}`,
      text: HINT,
      body: () => body,
      keys: 'form',
      escape: 'close',
      buttons: [
        { id: 'neSnap', label: 'Snap all to nearest notes' },
        { id: 'neReset', label: 'Reset' },
        { id: 'neClose', label: 'Close', answer: 'close' },
        { id: 'neApply', label: 'Apply' },
      ],
    });
    this.#panel = document.getElementById('noteDlg');
    this.#button('neSnap')?.addEventListener('click', () => this.#change(snapAll));
    this.#button('neReset')?.addEventListener('click', () => this.#change((v) => v.shift.clear()));
    this.#button('neApply')?.classList.add('primary');
    this.#button('neApply')?.addEventListener('click', () => void applyNotes(this));
    this.enableApply(false);
  }

  /** Resolves once the dialog is closed (Close or Escape). */
  closed(): Promise<unknown> {
    return this.#closed;
  }

  close(): void {
    this.#button('neClose')?.click();
  }

  say(text: string): void {
    this.message.textContent = text;
  }

  get applyEnabled(): boolean {
    return this.#button('neApply')?.disabled === false;
  }

  enableApply(on: boolean): void {
    const apply = this.#button('neApply');
    if (apply) apply.disabled = !on;
  }

  progress(fraction: number | null, text: string): void {
    this.progressBox.hidden = false;
    if (fraction === null) this.bar.removeAttribute('value');
    else this.bar.value = fraction;
    this.say(text);
    setStatus('notes', text);
  }

  /** The progress goes; `text` stays in the dialog. */
  stopProgress(text: string): void {
    this.progressBox.hidden = true;
    this.say(text);
    setStatus('notes', '');
  }

  #change(change: (v: NoteView) => void): void {
    if (!this.view) return;
    change(this.view);
    this.surface.draw();
  }

  /** One of this dialog's buttons (kept after it closed, so a late run touches only its own). */
  #button(id: string): HTMLButtonElement | null {
    return this.#panel?.querySelector<HTMLButtonElement>(`#${id}`) ?? null;
  }
}

let noteDlg: NoteDialog | null = null;

/** Opens the note editor on the clip and has the notes tool find its notes. */
export async function openNoteEditor(clip: Clip): Promise<void> {
  const src = songOf(clip);
  if (!src || noteDlg) return;
  if (!desktop) {
    toast('The note editor works in the desktop app');
    return;
  }
  const d = new NoteDialog(clip, src);
  noteDlg = d;
  void d.closed().then(() => {
    d.surface.dispose();
    if (noteDlg === d) noteDlg = null;
  });
  d.say('Finding the notes…');
  d.surface.draw();
  try {
    const wav = await songWavBytes(src);
    const answer = await desktop.voice.tool(wav, { tool: 'notes', mode: 'json', args: ['--analyze'] });
    const view = noteViewFor(readAnalysis(answer.done), clip);
    if (noteDlg !== d) return;
    if (!view) {
      d.say('No sung notes found in this clip.');
      return;
    }
    d.view = view;
    d.say('');
    d.enableApply(true);
    d.surface.draw();
  } catch (error) {
    if (noteDlg === d) d.say(`Couldn't analyse the notes: ${messageOf(error)}`);
  }
}

/** Apply: the tool re-sings the vocal with the moved notes; the result goes on a new track. */
async function applyNotes(d: NoteDialog): Promise<void> {
  const view = d.view;
  if (!view || d.applying || !desktop) return;
  const edits = editsText(view);
  if (!edits) {
    d.say('No notes have been moved');
    return;
  }
  const moved = view.shift.size;
  const { src } = d;
  d.applying = true;
  d.enableApply(false);
  let outcome = '';
  try {
    const { placed } = await processVocalClip(d.clip, {
      card: d,
      label: `Re-singing ${notes(moved)}`,
      call: async (wav, folder) => {
        const answer = await desktop!.voice.tool(wav, {
          tool: 'notes',
          args: ['--edits', edits],
          name: songName(src),
          suffix: 'notes edited',
          folder,
        });
        d.progress(0.97, 'Loading…');
        return answer;
      },
      trackName: 'Edited notes',
      color: '#4fe0d0',
      mute: d.mute.box.checked,
      keepKey: false,
    });
    d.close();
    toast(
      placed
        ? `${notes(moved)} moved — the edited vocal is on a new track under the original`
        : 'The edited vocal is in the library',
    );
  } catch (error) {
    outcome = `Couldn't re-sing it: ${messageOf(error)}`;
  } finally {
    d.stopProgress(outcome);
    d.applying = false;
    d.enableApply(true);
  }
}

/** The open note editor as the browser tests see it: its view and where each note's bar is on screen. */
export function noteEditorState() {
  const d = noteDlg;
  if (!d) return null;
  const v = d.view;
  const box = d.surface.canvas.getBoundingClientRect();
  const size = { width: box.width, height: box.height };
  return {
    clipId: d.clip.id,
    message: d.message.textContent,
    applyEnabled: d.applyEnabled,
    view: v && {
      f0: v.f0,
      f1: v.f1,
      v0: v.v0,
      v1: v.v1,
      lo: v.lo,
      hi: v.hi,
      notes: v.notes.map((n, i) => ({ ...n, shift: v.shift.get(i) ?? 0 })),
      bars: v.notes.map((_, i) => {
        const bar = barOf(v, size, i);
        return { x: box.left + bar.x, w: bar.w, cy: box.top + bar.cy, h: bar.h };
      }),
    },
  };
}

/** Draws the open note editor's surface again now (for measuring a draw). */
export function redrawNoteEditor(): void {
  noteDlg?.surface.draw();
}
