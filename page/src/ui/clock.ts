// The toolbar's clock: bars and time at the play position, and the tempo in force there.

import { fmtBars, fmtTime } from '../model/formats';
import type { Beats } from '../model/units';
import { beatToSec, bpmAt } from '../model/tempoMap';
import { fmtTempo } from './flags';
import { currentBeat } from '../audio/playback';

/** What the clock and the tempo field show at beat `b`. */
export function clockTexts(b: Beats): { bars: string; time: string; tempo: string } {
  return { bars: fmtBars(b), time: fmtTime(beatToSec(b)), tempo: fmtTempo(bpmAt(b)) };
}

function show(el: HTMLElement | null, text: string): void {
  if (el && el.textContent !== text) el.textContent = text;
}

export function updateClock(): void {
  const texts = clockTexts(currentBeat());
  show(document.getElementById('clockBars'), texts.bars);
  show(document.getElementById('clockTime'), texts.time);
  const field = document.getElementById('bpmInput') as HTMLInputElement | null;
  // Not while it is being typed in.
  if (field && document.activeElement !== field && field.value !== texts.tempo) field.value = texts.tempo;
}
