// Bundles the editor page into its entries, one folder that the host stores in the program:
//   node page/build.mjs --out DIR --wasm DSP_CORE.mjs --lame LAME.mjs
// The bridge module, the analysis module and the MP3 encoder are entries of their own; other
// entries import them at run time from the same folder instead of carrying a copy. The LAME
// library is an entry too, loaded by address (the program may prefer a build beside itself).
import * as esbuild from 'esbuild';
import { copyFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: { out: { type: 'string' }, wasm: { type: 'string' }, lame: { type: 'string' } },
});
if (!values.out || !values.wasm || !values.lame) {
  console.error('usage: node page/build.mjs --out DIR --wasm DSP_CORE.mjs --lame LAME.mjs');
  process.exit(2);
}
const pageDir = path.dirname(new URL(import.meta.url).pathname);
const outDir = path.resolve(values.out);

// Entry name (output file without .js) → source.
const entries = {
  app: 'src/main.ts',
  desktop: 'desktop.ts',
  dsp: 'src/audio/dsp.ts',
  'stretch-worker': 'src/audio/stretch-worker.ts',
  'analysis-worker': 'src/audio/analysis-worker.ts',
  'master-worker': 'src/audio/master-worker.ts',
  mp3: 'src/audio/mp3.ts',
  'encode-worker': 'src/audio/encode-worker.ts',
  // Loaded into the audio worklet by address.
  'capture-worklet': 'src/audio/capture-worklet.ts',
  // The file name is the LAME row of the host's shipped texts (src/files/shipped_texts.h).
  lame: 'src/audio/lame.ts',
};
const sharedEntries = new Map(Object.entries(entries).map(([name, src]) => [path.join(pageDir, src), `./${name}.js`]));

const separateEntries = {
  name: 'separate-entries',
  setup(build) {
    build.onResolve({ filter: /^\./ }, async (args) => {
      if (args.kind === 'entry-point') return undefined;
      const resolved = path.resolve(args.resolveDir, args.path);
      for (const candidate of [resolved, `${resolved}.ts`]) {
        const runtimePath = sharedEntries.get(candidate);
        if (runtimePath) return { path: runtimePath, external: true };
      }
      return undefined;
    });
  },
};

await mkdir(outDir, { recursive: true });
await esbuild.build({
  entryPoints: Object.fromEntries(Object.entries(entries).map(([name, src]) => [name, path.join(pageDir, src)])),
  outdir: outDir,
  bundle: true,
  format: 'esm',
  target: ['chrome120', 'safari17'],
  minify: true,
  sourcemap: false,
  legalComments: 'none',
  alias: { 'wavelorn-dsp-core': path.resolve(values.wasm), 'wavelorn-lame': path.resolve(values.lame) },
  plugins: [separateEntries],
  logLevel: 'warning',
});
await copyFile(path.join(pageDir, 'index.html'), path.join(outDir, 'index.html'));
await copyFile(path.join(pageDir, 'style.css'), path.join(outDir, 'style.css'));
