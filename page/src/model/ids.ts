// Identifiers: one counter shared by every kind, so the number part is unique across kinds.

export type IdPrefix = 't' | 'c' | 'g' | 'm' | 'tm';

let uid = 1;

export function newId(prefix: IdPrefix): string {
  return `${prefix}${uid++}`;
}

/** The number the next identifier will carry. */
export function nextUid(): number {
  return uid;
}

/** Keeps new identifiers clear of loaded ones: the counter moves past `highest`, never back. */
export function raiseUidPast(highest: number): void {
  if (Number.isFinite(highest)) uid = Math.max(uid, Math.floor(highest) + 1);
}
