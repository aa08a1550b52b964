// Messages for the person at the editor: the toast and the keyed status line. Every layer says
// them here; the interface shows them (main.ts connects the displays), so the layers below the
// interface never import it.

import { Announcer } from './announcer';

export type StatusKey =
  | 'analyze'
  | 'scan'
  | 'load'
  | 'stretch'
  | 'stems'
  | 'voice'
  | 'tune'
  | 'harm'
  | 'clean'
  | 'notes'
  | 'bounce'
  | 'media'
  | 'proj'
  | 'rec'
  | 'master'
  | 'export'
  | 'beatmap';

export interface MessageDisplay {
  toast(message: string, durationMs?: number): void;
  status(key: StatusKey, text: string): void;
}

type Message =
  { toast: { message: string; durationMs: number | undefined } } | { status: { key: StatusKey; text: string } };

const said = new Announcer<Message>();

/** Shows `message` in place of the one shown; `durationMs` overrides the reading time. */
export function toast(message: string, durationMs?: number): void {
  said.announce({ toast: { message, durationMs } });
}

/** Sets the status line's part for `key`, replacing its text in place; an empty text removes it. */
export function setStatus(key: StatusKey, text: string): void {
  said.announce({ status: { key, text } });
}

/** Adds a display of every message said from now on; the returned function removes it. */
export function showMessagesOn(display: MessageDisplay): () => void {
  return said.listen((message) => {
    if ('toast' in message) display.toast(message.toast.message, message.toast.durationMs);
    else display.status(message.status.key, message.status.text);
  });
}
