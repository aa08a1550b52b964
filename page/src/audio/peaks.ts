// The waveform overview: the largest absolute sample of every 1/200 s, so drawing a clip costs
// the same whatever the file's length in samples.

import { channelsOf, type DecodedAudio } from './decodedAudio';

/** Bins per second of audio. */
export const PEAK_RATE = 200;

export function computePeaks(audio: DecodedAudio): Float32Array {
  const frames = audio.length;
  const bins = Math.ceil((frames / audio.sampleRate) * PEAK_RATE);
  const width = audio.sampleRate / PEAK_RATE;
  const channels = channelsOf(audio);
  const peaks = new Float32Array(bins);
  for (let i = 0; i < bins; i++) {
    const from = Math.floor(i * width);
    const to = Math.min(frames, Math.floor((i + 1) * width));
    let peak = 0;
    for (const channel of channels) {
      for (let s = from; s < to; s++) {
        const v = Math.abs(channel[s]!);
        if (v > peak) peak = v;
      }
    }
    peaks[i] = peak;
  }
  return peaks;
}
