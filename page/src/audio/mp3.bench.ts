// MP3 encoding of the four-minute benchmark song at 320 kbps with the page's encoder (LAME
// compiled to WebAssembly), and with LAME's JavaScript port at the same settings for comparison;
// scripts/bench sets both beside Debian's lame command.
import { Mp3Encoder } from '@breezystack/lamejs';
import createLame from 'wavelorn-lame';
import { bench, describe } from 'vitest';

import { encodeMp3, MP3_BLOCK_FRAMES, toInt16 } from './mp3';
import { readBenchSong } from './testing/benchSong';

const song = readBenchSong();
const lame = await createLame();
// Each run takes seconds (the port tens of seconds): two runs say enough.
const runs = { time: 0, iterations: 2, warmupIterations: 0 };

/** The JavaScript port fed exactly as encodeMp3 feeds LAME: the same blocks of 16-bit samples. */
function encodeWithPort([left, right]: Float32Array[], sr: number, kbps: number): number {
  const encoder = new Mp3Encoder(2, sr, kbps);
  const leftBlock = new Int16Array(MP3_BLOCK_FRAMES);
  const rightBlock = new Int16Array(MP3_BLOCK_FRAMES);
  let bytes = 0;
  for (let from = 0; from < left!.length; from += MP3_BLOCK_FRAMES) {
    const to = Math.min(from + MP3_BLOCK_FRAMES, left!.length);
    bytes += encoder.encodeBuffer(toInt16(left!, from, to, leftBlock), toInt16(right!, from, to, rightBlock)).length;
  }
  return bytes + encoder.flush().length;
}

describe.skipIf(!song)('MP3 encoding of the benchmark song at 320 kbps', () => {
  const { sr, channels } = song!;
  bench('encodeMp3 (LAME in WebAssembly)', () => void encodeMp3(channels, sr, 320, lame), runs);
  bench('LAME JavaScript port', () => void encodeWithPort(channels, sr, 320), runs);
});
