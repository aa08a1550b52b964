// Path text as the host writes it: "/" here, "\" on systems that use it. Projects saved on one
// system are opened on another, so both separators are understood everywhere.

/** The path without its last part: everything from the last "\" or "/" on is removed; unchanged when there is none. */
export function dirname(p: string): string {
  const cut = Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'));
  return cut < 0 ? p : p.slice(0, cut);
}

/** The folder, then a "\" when the folder's path holds one (else "/"), then the name. */
export function join(dir: string, name: string): string {
  return dir + (dir.includes('\\') ? '\\' : '/') + name;
}

/** The last non-empty part of the path split at "\" and "/"; the path itself when there is none. */
export function basename(p: string): string {
  const parts = p.split(/[\\/]/).filter((part) => part !== '');
  return parts.at(-1) ?? p;
}
