// The beat mapper's heavy parts on long songs: following the drift through a 4- and a 10-minute
// song, and the waveform columns of one 1150 px frame of the zoomed view at its narrowest (0.25 s)
// and widest (the whole song) — the reading of samples a frame does before it paints, to set
// against a 16.7 ms display frame.
import { bench, describe } from 'vitest';

import { columnRange, waveformOf, type Waveform } from './beatMapDrawing';
import { driftingSong } from './beatMapperSongs';
import { followBeats } from '../audio/dsp';

const SR = 44100;
const WIDTH = 1150;

function frameColumns(wave: Waveform, start: number, span: number): void {
  for (let x = 0; x < WIDTH; x++) columnRange(wave, start + (x / WIDTH) * span, start + ((x + 1) / WIDTH) * span);
}

for (const minutes of [4, 10]) {
  describe(`a ${minutes}-minute drifting song`, () => {
    const song = driftingSong(minutes, SR);
    const channels = [song.getChannelData(0), song.getChannelData(1)];
    bench('follow drift', () => void followBeats(channels, SR, 0.5, 60 / 118), { time: 0, iterations: 3 });
    const wave = waveformOf(song);
    bench('frame columns at 0.25 s', () => frameColumns(wave, 100, 0.25), { time: 200 });
    bench('frame columns over the whole song', () => frameColumns(wave, 0, minutes * 60), { time: 200 });
    bench('the waveform summary, made once on opening', () => void waveformOf(song), { time: 0, iterations: 3 });
  });
}
