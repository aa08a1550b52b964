import { describe, expect, it } from 'vitest';

import { barLabel, columnRange, waveformOf } from './beatMapDrawing';
import { PlanarAudio } from '../audio/decodedAudio';

describe('the waveform columns', () => {
  // Ten minutes of silence with one loud sample at 123.4567 s, at a low rate.
  const rate = 8000;
  const spikeAt = Math.round(123.4567 * rate) + 3;
  const mono = new Float32Array(600 * rate);
  mono[spikeAt] = 0.9;
  const wave = waveformOf(new PlanarAudio([mono], rate));
  const spike = spikeAt / rate;

  it.each([
    ['a column of the whole song in 1150 px', 600 / 1150],
    ['a column of a 6 s view', 6 / 1150],
  ])('keep a single loud sample in %s', (_, width) => {
    const t0 = Math.floor(spike / width) * width;
    expect(columnRange(wave, t0, t0 + width)).toEqual([0, expect.closeTo(0.9, 6)]);
  });

  it('draw the mean of the first two channels, and nothing outside the file', () => {
    const left = new Float32Array(rate).fill(1);
    const stereo = waveformOf(new PlanarAudio([left, new Float32Array(rate), left], rate));
    expect(columnRange(stereo, 0.2, 0.21)).toEqual([0.5, 0.5]);
    expect(columnRange(stereo, 2, 3)).toEqual([0, 0]);
  });
});

it.each([
  [0, 'Bar 1'],
  [32, 'Bar 9'],
  [-4, '-1'],
])('bar line of beat %d is labelled %s', (beat, label) => {
  expect(barLabel(beat, 4)).toBe(label);
});
