// The message toast: one area at the bottom centre; a new message replaces the shown one and
// restarts its timer.

const MS_PER_CHARACTER = 45;
const SHORTEST_MS = 2600;
const LONGEST_MS = 10000;

/** How long a message stays up by default: long enough to read it. */
export function toastDuration(message: string): number {
  const characters = [...message].length;
  return Math.min(LONGEST_MS, Math.max(SHORTEST_MS, MS_PER_CHARACTER * characters));
}

let area: HTMLElement | null = null;
let timer: ReturnType<typeof setTimeout> | undefined;

function toastArea(): HTMLElement {
  if (area?.isConnected) return area;
  area = document.getElementById('toast') ?? document.body.appendChild(document.createElement('div'));
  area.id = 'toast';
  area.className = 'toast';
  area.setAttribute('role', 'status');
  area.hidden = true;
  return area;
}

export function toast(message: string, durationMs = toastDuration(message)): void {
  const el = toastArea();
  clearTimeout(timer);
  el.textContent = message;
  // Shown afresh, so the fade-in runs again for a replacing message.
  el.hidden = true;
  void el.offsetWidth;
  el.hidden = false;
  timer = setTimeout(() => {
    el.hidden = true;
  }, durationMs);
}
