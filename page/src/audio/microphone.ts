// The recording input: opened once and kept open between takes, until the input is changed or the
// device goes away. The voice is taken as it comes: no echo cancellation, noise suppression or
// automatic gain, which would colour a take.

import { toast } from '../model/messages';
import type { InputDevice, MicChoice } from '../model/recording';

let open: MediaStream | null = null;

function isLive(stream: MediaStream | null): stream is MediaStream {
  return !!stream && stream.getAudioTracks().some((t) => t.readyState === 'live');
}

function constraints(deviceId: string | null): MediaStreamConstraints {
  return {
    audio: {
      ...(deviceId ? { deviceId: { exact: deviceId } } : {}),
      echoCancellation: false,
      noiseSuppression: false,
      autoGainControl: false,
    },
  };
}

function refused(error: unknown): boolean {
  return error instanceof DOMException && (error.name === 'NotAllowedError' || error.name === 'SecurityError');
}

function reasonOf(error: unknown): string {
  if (error instanceof DOMException) return error.message || error.name;
  return error instanceof Error ? error.message : String(error);
}

/**
 * The open input, opened now when there is none or it died: the chosen device, else (saying so)
 * the default input. Null, with the message said, when no input can be had.
 */
export async function openMic(mic: MicChoice): Promise<MediaStream | null> {
  if (isLive(open)) return open;
  closeMic();
  const media = globalThis.navigator?.mediaDevices;
  if (!media?.getUserMedia) {
    toast('No microphone: this window has no audio input');
    return null;
  }
  try {
    if (mic.id) {
      try {
        open = await media.getUserMedia(constraints(mic.id));
        return open;
      } catch (error) {
        if (refused(error)) throw error;
        toast(`"${mic.label || 'The chosen input'}" isn't available — using the default input`);
      }
    }
    open = await media.getUserMedia(constraints(null));
    return open;
  } catch (error) {
    toast(refused(error) ? 'Microphone access was refused' : `No microphone: ${reasonOf(error)}`);
    return null;
  }
}

export function closeMic(): void {
  for (const track of open?.getTracks() ?? []) track.stop();
  open = null;
}

/** The input latency the open input reports (seconds), 0 where it reports none. */
export function inputLatency(stream: MediaStream): number {
  const settings = stream.getAudioTracks()[0]?.getSettings() as (MediaTrackSettings & { latency?: number }) | undefined;
  const latency = settings?.latency;
  return typeof latency === 'number' && Number.isFinite(latency) && latency > 0 ? latency : 0;
}

/** The audio inputs the system lists (names are empty until access was granted once). */
export async function listInputs(): Promise<InputDevice[]> {
  const media = globalThis.navigator?.mediaDevices;
  if (!media?.enumerateDevices) return [];
  try {
    return (await media.enumerateDevices()).filter((d) => d.kind === 'audioinput');
  } catch {
    return [];
  }
}

/** Opens the default input once to be allowed to see the inputs' names. False when refused. */
export async function askForInputNames(): Promise<boolean> {
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    for (const track of stream.getTracks()) track.stop();
    return true;
  } catch {
    return false;
  }
}

/** When the system's devices change, an input that died is dropped: the next take opens it anew. */
export function followDeviceChanges(): () => void {
  const media = globalThis.navigator?.mediaDevices;
  if (!media?.addEventListener) return () => undefined;
  const changed = () => {
    if (open && !isLive(open)) closeMic();
  };
  media.addEventListener('devicechange', changed);
  return () => media.removeEventListener('devicechange', changed);
}
