import path from 'node:path';
import { defineConfig } from 'vitest/config';

const buildDir = path.resolve(process.env.WAVELORN_BUILD_DIR ?? 'build');

export default defineConfig({
  resolve: {
    alias: {
      'wavelorn-dsp-core': path.join(buildDir, 'wasm/dsp-core.mjs'),
      'wavelorn-lame': path.join(buildDir, 'wasm/lame.mjs'),
    },
  },
  test: {
    include: ['page/**/*.test.ts'],
    environment: 'node',
    // Many tests run real signal processing (stretching, mastering, decoding): the limit catches a
    // hang, not slowness, so a busy machine must not fail them.
    testTimeout: 30_000,
  },
});
