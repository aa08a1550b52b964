import { describe, expect, it } from 'vitest';

import { defaultFx } from './effects';
import { applyVocalPreset, VOCAL_PRESETS, vocalChainSettings, warmthCurve } from './vocalPresets';

describe('the vocal chain', () => {
  it('is flat at amount 0 but for the gentlest saturation', () => {
    for (const preset of Object.values(VOCAL_PRESETS)) {
      // Compared as values: a cut scaled to nothing is −0 dB.
      const s = Object.fromEntries(Object.entries(vocalChainSettings(preset, 0, -18)).map(([k, v]) => [k, v + 0]));
      expect(s, preset.label).toMatchObject({
        lowcutHz: 20,
        mudDb: 0,
        presDb: 0,
        airDb: 0,
        threshold: 0,
        ratio: 1,
        makeupGain: 1,
        warmth: 0,
      });
    }
    // tanh(x): a full-scale peak comes out at about 0.76, and the curve runs through 0 with slope 1.
    const curve = warmthCurve(0);
    expect(curve.length).toBe(2048);
    expect(curve[2047]).toBeCloseTo(Math.tanh(1), 6);
    expect(curve[0]).toBeCloseTo(-0.7616, 4);
    const step = 2 / 2047;
    expect((curve[1024]! - curve[1023]!) / step).toBeCloseTo(1, 3);
  });

  it('places "Pop" at full amount relative to the singer and takes the built-in make-up back out', () => {
    const s = vocalChainSettings(VOCAL_PRESETS.pop, 1, -24);
    expect(s.lowcutHz).toBe(100);
    expect(s.threshold).toBe(-24);
    expect(s.ratio).toBe(4);
    expect(s.builtInMakeupDb).toBeCloseTo(10.8, 12);
    expect(20 * Math.log10(s.makeupGain)).toBeCloseTo(-7.6, 12);
    expect(warmthCurve(s.warmth)[2047]).toBeCloseTo(Math.tanh(1.6) / 1.6, 6);
  });

  it('scales with the amount and keeps the threshold within −60 … 0 dB', () => {
    const half = vocalChainSettings(VOCAL_PRESETS.rap, 0.5, -20);
    expect(half).toMatchObject({ lowcutHz: 65, mudDb: -1.5, presDb: 2, airDb: 1, threshold: -11.5, ratio: 3.5 });
    expect(vocalChainSettings(VOCAL_PRESETS.rap, 1, -70).threshold).toBe(-60);
    expect(vocalChainSettings(VOCAL_PRESETS.ballad, 1, 0).threshold).toBe(0);
    // An amount out of range counts as its nearest end.
    expect(vocalChainSettings(VOCAL_PRESETS.pop, 3, -24)).toEqual(vocalChainSettings(VOCAL_PRESETS.pop, 1, -24));
  });
});

describe('choosing a preset', () => {
  it('brings the preset\'s echo and reverb; "off" and unknown keys leave them', () => {
    const fx = defaultFx();
    fx.echo = { on: true, time: 2, feedback: 0.6, mix: 0.5 };
    applyVocalPreset(fx, 'rap');
    expect(fx.vocal.preset).toBe('rap');
    expect(fx.echo.on).toBe(false);
    expect(fx.reverb).toEqual({ on: true, size: 1.2, mix: 0.08 });
    applyVocalPreset(fx, 'off');
    expect(fx.vocal.preset).toBe('off');
    expect(fx.echo.on).toBe(false);
    expect(fx.reverb).toEqual({ on: true, size: 1.2, mix: 0.08 });
    // The record does not share the table's own objects.
    fx.reverb.mix = 0.5;
    expect(VOCAL_PRESETS.rap.reverb.mix).toBe(0.08);
  });
});
