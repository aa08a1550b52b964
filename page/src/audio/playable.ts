// Buffer players take the platform's AudioBuffer; the program's own decoders and the stretch
// queue hand out planar channels. Each is copied into an AudioBuffer once and kept while the
// audio lives (AudioBuffers belong to no context, so live and offline graphs share the copy).

import type { DecodedAudio } from './decodedAudio';

const copies = new WeakMap<DecodedAudio, AudioBuffer>();

export function playable(ctx: BaseAudioContext, audio: DecodedAudio): AudioBuffer {
  if (audio instanceof AudioBuffer) return audio;
  let copy = copies.get(audio);
  if (!copy) {
    copy = ctx.createBuffer(audio.numberOfChannels, Math.max(1, audio.length), audio.sampleRate);
    for (let c = 0; c < audio.numberOfChannels; c++)
      copy.copyToChannel(audio.getChannelData(c) as Float32Array<ArrayBuffer>, c);
    copies.set(audio, copy);
  }
  return copy;
}
