// Decoded audio: planar 32-bit float channels at one sample rate. The platform decoder's
// AudioBuffer has this shape; the program's own decoders return PlanarAudio.

export interface DecodedAudio {
  readonly sampleRate: number;
  /** Frames. */
  readonly length: number;
  readonly numberOfChannels: number;
  /** Seconds. */
  readonly duration: number;
  getChannelData(channel: number): Float32Array;
}

export class PlanarAudio implements DecodedAudio {
  readonly #channels: readonly Float32Array[];

  /** Equally long channels. */
  constructor(
    channels: readonly Float32Array[],
    readonly sampleRate: number,
  ) {
    this.#channels = channels;
  }

  get length(): number {
    return this.#channels[0]?.length ?? 0;
  }

  get numberOfChannels(): number {
    return this.#channels.length;
  }

  get duration(): number {
    return this.length / this.sampleRate;
  }

  getChannelData(channel: number): Float32Array {
    const data = this.#channels[channel];
    if (!data) throw new RangeError(`No channel ${channel} in audio of ${this.#channels.length} channels`);
    return data;
  }
}

export function channelsOf(audio: DecodedAudio): Float32Array[] {
  return Array.from({ length: audio.numberOfChannels }, (_, c) => audio.getChannelData(c));
}
