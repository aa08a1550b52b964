// How the page reaches the host: POST /cmd/{name} on the page's own origin, the per-run key in
// a header. In the desktop window the host injects the key before any page script runs; in
// browser mode it arrives once in the address's fragment and is kept for this tab only.

export const KEY_HEADER = 'X-Wavelorn-Key';
const SESSION_KEY = 'wavelorn:bridgeKey';

export type BridgeMode = 'window' | 'browser';

export interface BridgeAccess {
  readonly key: string;
  readonly mode: BridgeMode;
}

interface InjectedBridge {
  readonly key: string;
}

declare global {
  // Set by the desktop host before the page loads.
  var wavelornBridge: InjectedBridge | undefined;
}

/** Finds the bridge, or null when the page runs without the host. */
export function findBridge(): BridgeAccess | null {
  const injected = globalThis.wavelornBridge;
  if (injected && typeof injected.key === 'string') return { key: injected.key, mode: 'window' };
  if (typeof location === 'undefined' || typeof sessionStorage === 'undefined') return null;

  const fromFragment = /^#key=([0-9a-f]{32})$/.exec(location.hash)?.[1];
  if (fromFragment) {
    sessionStorage.setItem(SESSION_KEY, fromFragment);
    // Keep the key out of the address bar, bookmarks and history.
    history.replaceState(null, '', location.pathname + location.search);
  }
  const key = fromFragment ?? sessionStorage.getItem(SESSION_KEY);
  return key ? { key, mode: 'browser' } : null;
}

/** The host's answer: JSON, or raw bytes. */
export type HostAnswer = unknown;

/** A command that failed; the message is the host's own text, shown as it is. */
export class HostError extends Error {
  constructor(
    message: string,
    readonly command: string,
    readonly status: number,
  ) {
    super(message);
    this.name = 'HostError';
  }
}

export class Transport {
  readonly #key: string;

  constructor(access: BridgeAccess) {
    this.#key = access.key;
  }

  /** A command with named arguments. */
  call(command: string, args: Record<string, unknown> = {}): Promise<HostAnswer> {
    return this.#send(command, JSON.stringify(args), { 'Content-Type': 'application/json' });
  }

  /** A command with a raw byte body and text headers (values already percent-encoded). */
  callRaw(command: string, body: BodyInit, headers: Record<string, string>): Promise<HostAnswer> {
    return this.#send(command, body, { 'Content-Type': 'application/octet-stream', ...headers });
  }

  async #send(command: string, body: BodyInit, headers: Record<string, string>): Promise<HostAnswer> {
    const response = await fetch(`/cmd/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { ...headers, [KEY_HEADER]: this.#key },
      body,
      cache: 'no-store',
    });
    if (!response.ok) throw new HostError(await response.text(), command, response.status);
    const type = response.headers.get('Content-Type') ?? '';
    if (type.startsWith('application/json')) return response.json();
    return response.arrayBuffer();
  }
}

/** What the groups of bridge functions need from the transport: the two kinds of command. */
export type Commands = Pick<Transport, 'call' | 'callRaw'>;

/** Percent-encodes free text for a header, as the host's header reader expects. */
export function headerValue(text: string): string {
  return encodeURIComponent(text);
}

/** Header values before they are written as text. */
export type HeaderValues = Record<string, string | number | boolean | readonly string[] | undefined>;

/**
 * Every value as the host's header readers take it, percent-encoded: numbers in decimal, true and
 * false as 1 and 0, lists joined with commas. Values not given are left out.
 */
export function encodeHeaders(values: HeaderValues): Record<string, string> {
  const encoded: Record<string, string> = {};
  for (const [name, value] of Object.entries(values)) {
    if (value === undefined) continue;
    const text =
      typeof value === 'boolean' ? (value ? '1' : '0') : Array.isArray(value) ? value.join(',') : String(value);
    encoded[name] = headerValue(text);
  }
  return encoded;
}
