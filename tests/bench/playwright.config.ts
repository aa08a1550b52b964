import { defineConfig } from '@playwright/test';

import tests from '../../playwright.config';

// Page measurements driven like the browser tests, on the same Chromium. Run by scripts/bench;
// they measure and print, they do not pass or fail on figures.
export default defineConfig({
  ...tests,
  testDir: '.',
  testMatch: '**/*.measure.ts',
  timeout: 60 * 60_000,
  workers: 1,
});
