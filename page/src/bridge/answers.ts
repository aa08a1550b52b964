// Checks on the host's answers, so that a wrong answer fails where it arrives, naming the
// command and the value, instead of somewhere later.

export function asText(value: unknown, command: string): string {
  if (typeof value !== 'string') throw new TypeError(`${command} answered ${JSON.stringify(value)}, not text`);
  return value;
}

export function asTextOrNull(value: unknown, command: string): string | null {
  return value === null ? null : asText(value, command);
}

export function asBytes(value: unknown, command: string): ArrayBuffer {
  if (!(value instanceof ArrayBuffer)) throw new TypeError(`${command} answered ${JSON.stringify(value)}, not bytes`);
  return value;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
