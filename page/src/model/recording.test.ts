import { describe, expect, it } from 'vitest';

import { memoryStorageForEachTest } from '../audio/testing/memoryStorage';
import { makeTrack } from './project';
import {
  completePasses,
  discardReason,
  levelFill,
  micTip,
  PeakBins,
  placeTake,
  punchPlay,
  readMic,
  readRecOpts,
  realInputs,
  REC_OPTS_KEY,
  takeStamp,
  takeTrack,
  voiceTrackName,
  withRecOpt,
  type RecOpts,
} from './recording';
import { buildTempoSegs, tempoMapOf } from './tempoMap';

memoryStorageForEachTest();

const at120 = tempoMapOf(buildTempoSegs(120, []));

describe('where a take lands', () => {
  // Playback's first beat (b0 = 8, 4 s into the song) is heard at t0 on the audio clock.
  it.each([
    // A 2-bar count-in in 4/4 at 120 BPM: the capture starts 4 s before playback; those 4 s are cut.
    ['a 2-bar count-in', { startAt: 10, latency: 0, t0: 14 }, { skip: 4 * 48000, startSec: 4 }],
    // 20 ms of latency: what was sung to the beat heard at t0 arrived 20 ms later, so 20 ms more is cut.
    ['20 ms of latency', { startAt: 10, latency: 0.02, t0: 14 }, { skip: 4.02 * 48000, startSec: 4 }],
    ['latency with no count-in', { startAt: 14.02, latency: 0.02, t0: 14 }, { skip: 0, startSec: 4 }],
    // The capture began after playback: nothing is cut and the take starts later.
    ['a capture after the start', { startAt: 14.5, latency: 0, t0: 14 }, { skip: 0, startSec: 4.5 }],
  ])('%s', (_, timing, expected) => {
    const place = placeTake({ ...timing, b0: 8, sampleRate: 48000 }, at120);
    expect(place.skip).toBe(Math.round(expected.skip));
    expect(place.startSec).toBeCloseTo(expected.startSec, 9);
    expect(place.startBeat).toBeCloseTo(expected.startSec * 2, 9);
  });

  it('moves the music-relative start 20 ms earlier with 20 ms of latency', () => {
    const timing = { startAt: 14.5, t0: 14, b0: 8, sampleRate: 48000 };
    const plain = placeTake({ ...timing, latency: 0 }, at120).startSec;
    expect(plain - placeTake({ ...timing, latency: 0.02 }, at120).startSec).toBeCloseTo(0.02, 9);
  });
});

describe('takes thrown away', () => {
  const take = { blocks: 3, frames: 48000, sampleRate: 48000, peak: 0.5 };
  it.each([
    ['no block came', { blocks: 0 }, /^No sound came in from the default input\./],
    ['0.29 s left', { frames: 0.29 * 48000 }, /^Recording too short — nothing added$/],
    ['peak 0.00029', { peak: 0.00029 }, /^The recording was silent — no sound came in from the default input\./],
    ['peak 0.0003', { peak: 0.0003 }, null],
    ['0.3 s left', { frames: 0.3 * 48000 }, null],
  ])('%s', (_, changes, expected) => {
    const reason = discardReason({ ...take, ...changes }, 'the default input');
    if (expected === null) expect(reason).toBeNull();
    else expect(reason).toMatch(expected);
  });
});

describe('the track a take goes on', () => {
  const music = makeTrack();
  const voice = { ...makeTrack(), voice: true };
  it.each([
    ['a focused voice-over track', voice.id, false, voice],
    ['a focused music track: a new one', music.id, false, null],
    ['a focused music track when punching in', music.id, true, music],
    ['no focused track', null, true, null],
  ])('%s', (_, focus, punch, expected) => {
    expect(takeTrack([music, voice], focus, punch)).toBe(expected);
  });

  it('names the second voice-over track "Voice-over 2"', () => {
    expect(voiceTrackName([makeTrack()])).toBe('Voice-over');
    expect(voiceTrackName([makeTrack(), { ...makeTrack(), voice: true }])).toBe('Voice-over 2');
  });
});

it('plays a punch-in over beats 16–24 from beat 12 to 24.25 in 4/4', () => {
  expect(punchPlay(16, 24, 4)).toEqual({ from: 12, end: 24.25 });
  expect(punchPlay(2, 6, 4).from).toBe(0);
});

describe('passes round the loop', () => {
  // A 4 s loop; the buffer begins (as heard) at 100 s.
  it.each([
    ['stopped during the third pass: two complete', 10, [0, 4]],
    ['stopped during the second pass: one complete', 6, [0]],
    ['a pass starting within 50 ms before the buffer counts', 8.04, [-0.04, 3.96]],
  ])('%s', (_, bufSec, offsets) => {
    const start = offsets[0]! < 0 ? 99.96 : 100;
    const passes = [start, start + 4, start + 8];
    expect(completePasses(passes, 100, 4, bufSec).map((o) => +o.toFixed(6))).toEqual(offsets);
  });
});

describe('options and the input', () => {
  it('switches punch-in and loop recording off for each other', () => {
    const opts: RecOpts = { countIn: 0, monitor: 'off', punch: true, loopTakes: false };
    expect(withRecOpt(opts, 'loopTakes', true)).toMatchObject({ punch: false, loopTakes: true });
    expect(withRecOpt(withRecOpt(opts, 'loopTakes', true), 'punch', true)).toMatchObject({
      punch: true,
      loopTakes: false,
    });
    expect(withRecOpt(opts, 'punch', false)).toMatchObject({ punch: false, loopTakes: false });
  });

  it('merges the stored options over the defaults, ignoring values it does not know', () => {
    localStorage.setItem(REC_OPTS_KEY, JSON.stringify({ countIn: 2, monitor: 'loud', punch: true }));
    expect(readRecOpts()).toEqual({ countIn: 2, monitor: 'off', punch: true, loopTakes: false });
    localStorage.setItem(REC_OPTS_KEY, 'not json');
    expect(readRecOpts().countIn).toBe(0);
    expect(readMic()).toEqual({ id: '', label: '' });
  });

  it.each([
    [{ id: '', label: '' }, true, 'Input: default (system sound setting) — click to change'],
    [{ id: '', label: '' }, false, 'Input: default (Windows/Mac setting) — click to change'],
    [{ id: 'a1', label: '' }, true, 'Input: chosen input — click to change'],
    [{ id: 'a1', label: 'USB mic' }, true, 'Input: USB mic — click to change'],
  ])('names %o in the input tooltip (Linux: %s)', (mic, linux, tip) => {
    expect(micTip(mic, linux)).toBe(tip);
  });

  it('lists real inputs without the default aliases, numbering those without names', () => {
    const devices = [
      { deviceId: 'default', label: 'Default' },
      { deviceId: 'communications', label: 'Communications' },
      { deviceId: '', label: '' },
      { deviceId: 'a1', label: 'USB mic' },
      { deviceId: 'b2', label: '' },
    ];
    expect(realInputs(devices)).toEqual([
      { id: 'a1', label: 'USB mic', named: true },
      { id: 'b2', label: 'Input 2', named: false },
    ]);
  });
});

it('stamps a take with the local date and time', () => {
  expect(takeStamp(new Date(2025, 2, 7, 21, 5))).toBe('2025-03-07 21.05');
});

it('fills the Rec button from −60 dB to 0 dB', () => {
  expect(
    [levelFill(0), levelFill(0.001), levelFill(0.1), levelFill(1), levelFill(2)].map((v) => +v.toFixed(3)),
  ).toEqual([0, 0, 0.667, 1, 1]);
});

it('keeps one peak per 1/200 s of input over blocks that do not line up with the bins', () => {
  // 44100 Hz: 220.5 frames per bin. A spike at frame 441 (the third bin's first frame, 2 s / 200 in).
  const bins = new PeakBins(44100);
  const left = new Float32Array(1000);
  left[441] = 0.8;
  const right = new Float32Array(1000);
  right[10] = -0.3;
  expect(bins.add(left.subarray(0, 300), right.subarray(0, 300))).toBeCloseTo(0.3, 6);
  bins.add(left.subarray(300), right.subarray(300));
  expect(bins.values.length).toBe(4);
  expect(bins.values.map((v) => +v.toFixed(2))).toEqual([0.3, 0, 0.8, 0]);
  expect(bins.at(2 / 200)).toBeCloseTo(0.8, 6);
});
