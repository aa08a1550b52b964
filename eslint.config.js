// Lint rules for the editor page and its tests. The layer rule keeps imports running one way:
// bridge ← model ← audio ← edit ← ui ← tools ← main (see docs/page-shape.md).
import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';

/** Each layer of page/src, with the layers above it that it must never import. */
const LAYERS = [
  { dir: 'bridge', above: ['model', 'audio', 'edit', 'ui', 'tools', 'main'] },
  { dir: 'model', above: ['audio', 'edit', 'ui', 'tools', 'main', 'bridge', 'desktop'] },
  { dir: 'audio', above: ['edit', 'ui', 'tools', 'main'] },
  { dir: 'edit', above: ['ui', 'tools', 'main'] },
  { dir: 'ui', above: ['tools', 'main'] },
  { dir: 'tools', above: ['main'] },
];

function importBan(above) {
  return {
    patterns: above.map((layer) => ({
      regex: layer === 'desktop' ? String.raw`(^|/)desktop$` : String.raw`(^|/)(src/)?${layer}(/|$)`,
      message: `imports run one way (bridge ← model ← audio ← edit ← ui ← tools ← main): this layer may not import ${layer}`,
    })),
  };
}

export default tseslint.config(
  { ignores: ['build/**', 'node_modules/**', 'test-results/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      // A leading underscore names a value left out on purpose (`const { job: _, ...rest } = answer`).
      '@typescript-eslint/no-unused-vars': ['error', { varsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  { files: ['**/*.mjs', '*.js'], languageOptions: { globals: globals.node } },
  // Playwright fixtures declare what they use with a destructuring pattern, empty when nothing.
  { files: ['tests/**/*.ts'], rules: { 'no-empty-pattern': 'off' } },
  ...LAYERS.map(({ dir, above }) => ({
    files: [`page/src/${dir}/**/*.ts`],
    ignores: ['**/*.test.ts', '**/*.bench.ts'],
    rules: { 'no-restricted-imports': ['error', importBan(above)] },
  })),
  {
    files: ['page/desktop.ts'],
    rules: { 'no-restricted-imports': ['error', importBan(['model', 'audio', 'edit', 'ui', 'tools', 'main'])] },
  },
);
