// A name beside a file that is already there: "mix (1).wav", "mix (2).wav", …, as keeping both
// files names the new one.

/** The first of "name (1).ext", "name (2).ext", … that is not taken. */
export async function freeName(
  name: string,
  taken: (candidate: string) => boolean | Promise<boolean>,
): Promise<string> {
  const dot = name.lastIndexOf('.');
  const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let k = 1; ; k++) {
    const candidate = `${stem} (${k})${ext}`;
    if (!(await taken(candidate))) return candidate;
  }
}
