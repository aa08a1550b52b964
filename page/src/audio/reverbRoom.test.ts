import { describe, expect, it } from 'vitest';

import { roomChannel } from './reverbRoom';

function energy(data: Float32Array, from: number, to: number): number {
  let sum = 0;
  for (let i = from; i < to; i++) sum += data[i]! ** 2;
  return sum;
}

describe('the reverb room', () => {
  it('is 12 ms of silence and then the room: 576 + 14400 samples for 0.3 s at 48000 Hz', () => {
    const room = roomChannel(48000, 0.3);
    expect(room.length).toBe(576 + 14400);
    expect(energy(room, 0, 576)).toBe(0);
    expect(energy(room, 576, 1000)).toBeGreaterThan(0);
    expect(roomChannel(44100, 2.5).length).toBe(529 + 110250);
  });

  it('decays by about 60 dB over its size and darkens as it fades', () => {
    let seed = 1;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const sr = 48000;
    const room = roomChannel(sr, 2, random);
    const lead = 576;
    const len = room.length - lead;
    const tenth = len / 10;
    const first = energy(room, lead, lead + tenth);
    const last = energy(room, lead + 9 * tenth, room.length);
    // e^(−6.9) in amplitude over the whole length; the last tenth against the first.
    const db = 10 * Math.log10(last / first);
    expect(db).toBeLessThan(-45);
    expect(db).toBeGreaterThan(-70);

    // Darker: sample-to-sample differences carry less of the energy at the end.
    const roughness = (from: number, to: number) => {
      let diff = 0;
      for (let i = from + 1; i < to; i++) diff += (room[i]! - room[i - 1]!) ** 2;
      return diff / energy(room, from, to);
    };
    expect(roughness(lead + 9 * tenth, room.length)).toBeLessThan(roughness(lead, lead + tenth) / 2);
  });
});
