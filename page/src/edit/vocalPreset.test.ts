import { beforeEach, describe, expect, it } from 'vitest';

import { canUndo, clearUndo, undo } from './editPath';
import { setVocalPreset, vocalPresetItems } from './vocalPreset';
import { onAfterEdit, type EditNews } from '../model/lifecycle';
import { showMessagesOn } from '../model/messages';
import { makeTrack, newProjectState, replaceState, state } from '../model/project';

const toasts: string[] = [];
const news: EditNews[] = [];
showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
onAfterEdit('playback', (n) => news.push(n));

beforeEach(() => {
  replaceState(newProjectState());
  clearUndo();
  state.tracks = [makeTrack()];
  state.tracks[0]!.name = 'Lead vox';
  toasts.length = 0;
  news.length = 0;
});

describe('choosing a vocal preset', () => {
  it('is one undo step that tells playback the mix changed and says what it did', () => {
    setVocalPreset(state.tracks[0]!, 'rap');
    expect(state.tracks[0]!.fx.reverb).toEqual({ on: true, size: 1.2, mix: 0.08 });
    expect(news).toEqual([{ mix: true }]);
    expect(toasts).toEqual(['"Rap / Hip-hop" vocal preset on "Lead vox" — adjust it with the FX button']);

    setVocalPreset(state.tracks[0]!, 'off');
    expect(toasts.at(-1)).toBe('Vocal preset off on "Lead vox"');
    expect(state.tracks[0]!.fx.reverb.on).toBe(true);

    undo();
    expect(state.tracks[0]!.fx.vocal.preset).toBe('rap');
    undo();
    expect(state.tracks[0]!.fx.vocal.preset).toBe('off');
    expect(state.tracks[0]!.fx.reverb.on).toBe(false);
    expect(canUndo()).toBe(false);
  });

  it('offers "None" and the presets in menu order, the current one checked', () => {
    const t = state.tracks[0]!;
    const labels = (items: ReturnType<typeof vocalPresetItems>) =>
      items.map((item) => `${item.checked ? '✓' : ''}${item.label}`);
    expect(labels(vocalPresetItems(t))).toEqual([
      '✓None',
      'Pop',
      'R&B',
      'Rap / Hip-hop',
      'Ballad',
      'Podcast / voice-over',
    ]);
    vocalPresetItems(t)[4]!.run();
    expect(labels(vocalPresetItems(state.tracks[0]!))[4]).toBe('✓Ballad');
    // A key from elsewhere counts as none.
    state.tracks[0]!.fx.vocal.preset = 'opera';
    expect(labels(vocalPresetItems(state.tracks[0]!))[0]).toBe('✓None');
  });
});
