// The audio file formats an export can write, with the choices each offers.

export const FORMATS = {
  wav: { ext: 'wav', mime: 'audio/wav', name: 'WAV', bits: [16, 24, 32] },
  // No float form: the AIFF writer is integer only.
  aiff: { ext: 'aiff', mime: 'audio/aiff', name: 'AIFF', bits: [16, 24] },
  mp3: { ext: 'mp3', mime: 'audio/mpeg', name: 'MP3', rates: [44100, 48000] },
} as const;

export type FormatKey = keyof typeof FORMATS;
