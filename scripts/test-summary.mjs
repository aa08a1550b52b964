// Sums the reports of every test suite into one line, "N passed, N failed", and exits
// non-zero when a test failed or a suite left no report (it crashed or never ran).
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];

function ctest(file) {
  const xml = readFileSync(file, 'utf8');
  const suite = /<testsuite\b[^>]*>/.exec(xml)?.[0] ?? '';
  const attr = (name) => Number(new RegExp(`\\b${name}="(\\d+)"`).exec(suite)?.[1] ?? 0);
  const failed = attr('failures') + attr('errors');
  return { passed: attr('tests') - failed - attr('skipped') - attr('disabled'), failed };
}

function vitest(file) {
  const report = JSON.parse(readFileSync(file, 'utf8'));
  // A test file that fails to load has no test results but counts as a failure.
  const brokenFiles = report.testResults.filter((r) => r.status === 'failed' && r.assertionResults.length === 0);
  return { passed: report.numPassedTests, failed: report.numFailedTests + brokenFiles.length };
}

function playwright(file) {
  const { stats, errors = [] } = JSON.parse(readFileSync(file, 'utf8'));
  return { passed: stats.expected + stats.flaky, failed: stats.unexpected + errors.length };
}

function checks(file) {
  return JSON.parse(readFileSync(file, 'utf8'));
}

const suites = {
  Checks: ['checks.json', checks],
  CTest: ['ctest.xml', ctest],
  Vitest: ['vitest.json', vitest],
  Playwright: ['playwright.json', playwright],
};
let passed = 0;
let failed = 0;
for (const [name, [file, read]] of Object.entries(suites)) {
  const full = path.join(dir, file);
  let counts;
  try {
    counts = existsSync(full) ? read(full) : null;
  } catch (error) {
    console.error(`${name}: unreadable report ${full}: ${error.message}`);
  }
  if (!counts) {
    console.error(`${name}: no report, counted as one failure`);
    counts = { passed: 0, failed: 1 };
  }
  console.log(`${name}: ${counts.passed} passed, ${counts.failed} failed`);
  passed += counts.passed;
  failed += counts.failed;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
