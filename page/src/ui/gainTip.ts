// The floating tooltip beside the mouse that reads out gain, pan and automation values while they
// are pointed at or dragged.

import { fmtDb } from '../model/formats';

/** The tooltip sits this far right of and below the mouse. */
const TIP_DX = 14;
const TIP_DY = 16;

let tip: HTMLElement | null = null;

export function showTip(event: { clientX: number; clientY: number }, text: string): void {
  if (!tip) {
    tip = document.createElement('div');
    tip.id = 'gainTip';
    tip.className = 'gain-tip';
    document.body.appendChild(tip);
  }
  tip.textContent = text;
  tip.style.left = `${event.clientX + TIP_DX}px`;
  tip.style.top = `${event.clientY + TIP_DY}px`;
  tip.hidden = false;
}

export function showGainTip(event: { clientX: number; clientY: number }, gain: number): void {
  showTip(event, `Gain: ${fmtDb(gain)}`);
}

export function hideGainTip(): void {
  if (tip) tip.hidden = true;
}
