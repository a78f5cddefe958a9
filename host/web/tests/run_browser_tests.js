// CTest's entry to the browser tests: runs them with node's test runner, or exits 77 (skipped)
// when playwright-core is not installed (npm ci here) or no Chromium is on PATH. With --check it
// only says whether they can run: the reason and 77 when not, nothing and 0 when they can.
'use strict';

const { spawnSync } = require('node:child_process');
const path = require('node:path');

try {
  require.resolve('playwright-core');
} catch {
  console.log('skipped: playwright-core is missing; run npm ci in host/web/tests');
  process.exit(77);
}
const { findChromium } = require('./harness');
if (!findChromium()) {
  console.log('skipped: no chromium on PATH (apt-get install chromium)');
  process.exit(77);
}
if (process.argv.includes('--check')) process.exit(0);
// One test file, whose tests run one after the other: Node 18's runner needs no flag for it.
const run = spawnSync(process.execPath, ['--test', path.join(__dirname, 'browser.test.js')],
  { stdio: 'inherit' });
process.exit(run.status === null ? 1 : run.status);
