// A home of the test's own: the program's home, settings, data, cache and temporary folders all
// lie inside one folder, so a test neither reads nor changes anything of the user's.
import fs from 'node:fs';
import path from 'node:path';

/** The environment for a program whose home is `root`; makes the temporary folder. */
export function homeEnv(root: string): Record<string, string> {
  const tmp = path.join(root, 'tmp');
  fs.mkdirSync(tmp, { recursive: true });
  return {
    HOME: root,
    XDG_CONFIG_HOME: path.join(root, '.config'),
    XDG_DATA_HOME: path.join(root, '.local/share'),
    XDG_CACHE_HOME: path.join(root, '.cache'),
    TMPDIR: tmp,
  };
}
