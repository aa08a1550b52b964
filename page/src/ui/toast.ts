// The display of the message toast: one area at the bottom centre; a new message replaces the
// shown one and restarts its timer. Messages are said through model/messages.

const MS_PER_CHARACTER = 45;
const SHORTEST_MS = 2600;
const LONGEST_MS = 10000;

/** How long a message stays up by default: long enough to read it. */
export function toastDuration(message: string): number {
  const characters = [...message].length;
  return Math.min(LONGEST_MS, Math.max(SHORTEST_MS, MS_PER_CHARACTER * characters));
}

let timer: ReturnType<typeof setTimeout> | undefined;

export function showToast(message: string, durationMs = toastDuration(message)): void {
  const area = document.getElementById('toast');
  if (!area) return;
  clearTimeout(timer);
  area.textContent = message;
  // Shown afresh, so the fade-in runs again for a replacing message.
  area.hidden = true;
  void area.offsetWidth;
  area.hidden = false;
  timer = setTimeout(() => {
    area.hidden = true;
  }, durationMs);
}
