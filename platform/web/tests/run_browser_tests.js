// CTest's entry to the browser tests: runs them with node's test runner, or exits 77 (skipped)
// when playwright-core is not installed (npm ci here) or no Chromium is on PATH.
'use strict';

const { spawnSync } = require('node:child_process');
const path = require('node:path');

try {
  require.resolve('playwright-core');
} catch {
  console.log('skipped: playwright-core is missing; run npm ci in platform/web/tests');
  process.exit(77);
}
const { findChromium } = require('./harness');
if (!findChromium()) {
  console.log('skipped: no chromium on PATH (apt-get install chromium)');
  process.exit(77);
}
const run = spawnSync(process.execPath,
  ['--test', '--test-concurrency=1', path.join(__dirname, 'browser.test.js')],
  { stdio: 'inherit' });
process.exit(run.status === null ? 1 : run.status);
