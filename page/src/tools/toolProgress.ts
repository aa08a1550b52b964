// Progress of a voice tool: the host answers a tool call only when the tool has finished, and
// meanwhile keeps one progress number for whichever voice tool runs. It still holds the last
// run's value when a new call is sent, so a value above 0 at the send counts only once it has
// fallen below it (the new run began at 0).

import { desktop } from '../../desktop';
import { POLL_MS } from './toolRun';

/** Where progress shows: a dialog's bar and message line, and the status line. */
export interface ProgressView {
  progress(fraction: number | null, text: string): void;
}

export interface ToolProgress {
  /** Reads the value at the send and starts polling; call just before sending. */
  show(): Promise<void>;
  stop(): void;
}

async function voiceProgress(): Promise<number | null> {
  try {
    return await desktop!.voice.progress();
  } catch {
    return null;
  }
}

export function toolProgress(view: ProgressView, label: string): ToolProgress {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let atSend = 0;
  let counting = false;
  const tick = async () => {
    const value = await voiceProgress();
    if (stopped) return;
    if (value !== null && !counting && value < atSend) counting = true;
    if (value !== null && counting) view.progress(value, `${label}… ${Math.round(value * 100)}%`);
    timer = setTimeout(() => void tick(), POLL_MS);
  };
  return {
    show: async () => {
      atSend = (await voiceProgress()) ?? 0;
      counting = atSend === 0;
      view.progress(counting ? 0 : null, `${label}…`);
      if (!stopped) timer = setTimeout(() => void tick(), POLL_MS);
    },
    stop: () => {
      stopped = true;
      clearTimeout(timer);
    },
  };
}
