// Checks on the host's answers, so that a wrong answer fails where it arrives, naming the
// command and the value, instead of somewhere later.

/** Fails for an answer that is not what the command promises. */
export function wrongAnswer(command: string, value: unknown, what: string): never {
  throw new TypeError(`${command} answered ${JSON.stringify(value)}, not ${what}`);
}

export function asText(value: unknown, command: string): string {
  if (typeof value !== 'string') wrongAnswer(command, value, 'text');
  return value;
}

export function asTextOrNull(value: unknown, command: string): string | null {
  return value === null ? null : asText(value, command);
}

export function asBytes(value: unknown, command: string): ArrayBuffer {
  if (!(value instanceof ArrayBuffer)) wrongAnswer(command, value, 'bytes');
  return value;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
