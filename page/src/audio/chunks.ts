// The chunk structure shared by RIFF (WAV, little-endian sizes) and IFF (AIFF, big-endian
// sizes) files: a 12-byte header naming the form, then chunks of a 4-character id, a 32-bit size
// and the data, each padded to an even length.

export interface Chunk {
  readonly id: string;
  /** Offset of the chunk's data. */
  readonly start: number;
  /** The size the chunk claims; its data may run past the end of a damaged file. */
  readonly size: number;
}

export function fourCC(view: DataView, at: number): string {
  return String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));
}

/** "WAVE" for a RIFF file, "AIFF" or "AIFC" for an IFF file, else null. */
export function formOf(view: DataView): 'WAVE' | 'AIFF' | 'AIFC' | null {
  if (view.byteLength < 12) return null;
  const container = fourCC(view, 0);
  const form = fourCC(view, 8);
  if (container === 'RIFF' && form === 'WAVE') return form;
  if (container === 'FORM' && (form === 'AIFF' || form === 'AIFC')) return form;
  return null;
}

/** The chunks after the header, in file order, while a chunk header fits in the file. */
export function* chunksOf(view: DataView, littleEndian: boolean): Generator<Chunk> {
  let at = 12;
  while (at + 8 <= view.byteLength) {
    const size = view.getUint32(at + 4, littleEndian);
    yield { id: fourCC(view, at), start: at + 8, size };
    at += 8 + size + (size & 1);
  }
}
