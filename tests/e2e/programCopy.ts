// A copy of the built program in a folder of its own: the program looks for the files shipped
// beside it (tool scripts, add-on installers) in its own folder, so a test puts its fakes there.
import fs from 'node:fs';
import path from 'node:path';

const built = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build', 'wavelorn');

/** Copies the program into `folder` (made when missing) and answers the copy's path. */
export function copyProgram(folder: string): string {
  fs.mkdirSync(folder, { recursive: true });
  const program = path.join(folder, 'wavelorn');
  fs.copyFileSync(built, program);
  fs.chmodSync(program, 0o755);
  return program;
}
