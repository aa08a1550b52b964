// 32-bit float WAV files with a plain 44-byte header: what tests hand the native tools, and what
// the native stretcher writes back.

export interface FloatAudio {
  sr: number;
  channels: Float32Array[];
}

export function floatWavBytes({ sr, channels }: FloatAudio): Uint8Array {
  const frames = channels[0]!.length;
  const data = frames * channels.length * 4;
  const view = new DataView(new ArrayBuffer(44 + data));
  const tag = (at: number, text: string) => [...text].forEach((ch, i) => view.setUint8(at + i, ch.charCodeAt(0)));
  tag(0, 'RIFF');
  view.setUint32(4, 36 + data, true);
  tag(8, 'WAVE');
  tag(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 3, true);
  view.setUint16(22, channels.length, true);
  view.setUint32(24, sr, true);
  view.setUint32(28, sr * channels.length * 4, true);
  view.setUint16(32, channels.length * 4, true);
  view.setUint16(34, 32, true);
  tag(36, 'data');
  view.setUint32(40, data, true);
  for (let i = 0; i < frames; i++)
    channels.forEach((c, ch) => view.setFloat32(44 + (i * channels.length + ch) * 4, c[i]!, true));
  return new Uint8Array(view.buffer);
}

export function readFloatWav(bytes: Uint8Array): FloatAudio {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const format = view.getUint16(20, true);
  if (format !== 3) throw new Error(`Not a 32-bit float WAV: format ${format}`);
  const count = view.getUint16(22, true);
  const frames = view.getUint32(40, true) / (4 * count);
  const channels = Array.from({ length: count }, () => new Float32Array(frames));
  for (let i = 0; i < frames; i++)
    channels.forEach((c, ch) => (c[i] = view.getFloat32(44 + (i * count + ch) * 4, true)));
  return { sr: view.getUint32(24, true), channels };
}
