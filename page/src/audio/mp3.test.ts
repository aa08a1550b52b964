import createLame from 'wavelorn-lame';
import { describe, expect, it } from 'vitest';

import { encodeMp3, MP3_BLOCK_FRAMES, toInt16 } from './mp3';

const lame = await createLame();

const BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const RATES = [44100, 48000, 32000];

interface Frame {
  at: number;
  mpeg1: boolean;
  layer3: boolean;
  crc: boolean;
  kbps: number;
  rate: number;
  /** 0 stereo, 1 joint stereo, 2 dual channel, 3 mono. */
  mode: number;
  modeExtension: number;
  /** Bytes of earlier frames this frame's data starts in (the bit reservoir); 0 without it. */
  mainDataBegin: number;
  /** The four bytes where a VBR/Info tag would start. */
  tagId: string;
  /** Nothing but zeros after the header: the placeholder LAME reserves for a VBR/Info tag. */
  blank: boolean;
}

/** Walks the file frame by frame from byte 0; it must end exactly at the last frame's end. */
function framesOf(bytes: Uint8Array): Frame[] {
  const frames: Frame[] = [];
  let at = 0;
  while (at < bytes.length) {
    const [b0, b1, b2, b3, b4, b5] = bytes.subarray(at, at + 6);
    if (b0 !== 0xff || (b1! & 0xe0) !== 0xe0) throw new Error(`No frame header at byte ${at}`);
    const frame: Frame = {
      at,
      mpeg1: ((b1! >> 3) & 3) === 3,
      layer3: ((b1! >> 1) & 3) === 1,
      crc: (b1! & 1) === 0,
      kbps: BITRATES[b2! >> 4]!,
      rate: RATES[(b2! >> 2) & 3]!,
      mode: b3! >> 6,
      modeExtension: (b3! >> 4) & 3,
      mainDataBegin: (b4! << 1) | (b5! >> 7),
      tagId: String.fromCharCode(...bytes.subarray(at + 36, at + 40)),
      blank: false,
    };
    const end = at + Math.floor((144000 * frame.kbps) / frame.rate) + ((b2! >> 1) & 1);
    frame.blank = bytes.subarray(at + 4, end).every((b) => b === 0);
    frames.push(frame);
    at = end;
  }
  expect(at).toBe(bytes.length);
  return frames;
}

function tone(seconds: number, sr: number, hz: number, level = 0.5): Float32Array {
  return Float32Array.from(
    { length: Math.round(seconds * sr) },
    (_, i) => level * Math.sin((2 * Math.PI * hz * i) / sr),
  );
}

describe('encodeMp3', () => {
  it.each([
    [44100, 320],
    [48000, 128],
    [44100, 192],
  ])('writes %d Hz at %d kbps as plain-stereo constant-rate frames, with no tags and no bit reservoir', (sr, kbps) => {
    const bytes = encodeMp3([tone(1, sr, 440), tone(1, sr, 660, 0.3)], sr, kbps, lame);
    expect(String.fromCharCode(...bytes.subarray(0, 3))).not.toBe('ID3');
    const frames = framesOf(bytes);
    // One second of 1152-sample frames, plus LAME's start delay and padding.
    expect(frames.length).toBeGreaterThanOrEqual(Math.ceil(sr / 1152));
    expect(frames.length).toBeLessThanOrEqual(Math.ceil(sr / 1152) + 3);
    for (const frame of frames) {
      expect(frame).toMatchObject({ mpeg1: true, layer3: true, crc: false, kbps, rate: sr, mode: 0, modeExtension: 0 });
      expect(frame).toMatchObject({ mainDataBegin: 0, blank: false });
    }
    expect(['Xing', 'Info']).not.toContain(frames[0]!.tagId);
  });

  it('encodes a mono channel list as that channel on both sides', () => {
    const voice = tone(0.5, 44100, 300);
    const mono = encodeMp3([voice], 44100, 192, lame);
    expect(mono).toEqual(encodeMp3([voice, voice], 44100, 192, lame));
    expect(mono).not.toEqual(encodeMp3([voice, new Float32Array(voice.length)], 44100, 192, lame));
  });

  it('reports the fraction done before every 50th block, starting at 0', () => {
    const frames = 100 * MP3_BLOCK_FRAMES + 1;
    const reports: number[] = [];
    const silence = new Float32Array(frames);
    encodeMp3([silence, silence], 44100, 128, lame, (fraction) => reports.push(fraction));
    expect(reports).toEqual([0, (50 * MP3_BLOCK_FRAMES) / frames, (100 * MP3_BLOCK_FRAMES) / frames]);
  });

  it('writes whole frames for no samples, and fails clearly on what LAME cannot write', () => {
    expect(framesOf(encodeMp3([new Float32Array(0)], 44100, 320, lame)).length).toBeGreaterThan(0);
    expect(() => encodeMp3([new Float32Array(10)], 96000, 320, lame)).toThrow(
      'LAME cannot encode 96000 Hz at 320 kbps',
    );
    expect(() => encodeMp3([], 44100, 320, lame)).toThrow('No channels to encode');
  });
});

describe('toInt16', () => {
  it('clamps, scales negative values by 32768 and others by 32767, and drops the fraction', () => {
    const input = Float32Array.of(1.5, 1, 0.99999, 0.5, 1e-5, 0, -1e-5, -0.5, -1, -1.5);
    expect([...toInt16(input, 0, input.length, new Int16Array(16))]).toEqual([
      32767, 32767, 32766, 16383, 0, 0, 0, -16384, -32768, -32768,
    ]);
    expect([...toInt16(input, 3, 5, new Int16Array(16))]).toEqual([16383, 0]);
  });
});
