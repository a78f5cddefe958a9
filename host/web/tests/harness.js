// What the browser tests, the screenshots and the benchmark share: starting orvo-host on a
// facility and panel folder, and Debian's Chromium driven by playwright-core.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..', '..');

// The Chromium on PATH (or ORVO_CHROMIUM): users' browsers are not always Debian's.
function findChromium() {
  if (process.env.ORVO_CHROMIUM) return process.env.ORVO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  return null;
}

function hostProgram() {
  if (process.env.ORVO_HOST) return process.env.ORVO_HOST;
  return path.join(repo, 'build', 'apps', 'orvo-host', 'orvo-host');
}

// The test panels here, or the folder ORVO_PANELS names.
function panelFolder() {
  return process.env.ORVO_PANELS || path.join(__dirname, 'panels');
}

async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (apt-get install chromium)');
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath,
    headless: true,
    // Chromium refuses to start as root with its sandbox; anyone else keeps it.
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A copy of the configuration folder for one host, without the devices' state of earlier runs
// (each system's data folder), so no run sees what another routed. Removed when the host ends.
function configCopy(config) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'orvo-web-'));
  fs.cpSync(config, copy, {
    recursive: true,
    filter: (source) => path.basename(source) !== 'data' ||
      path.dirname(path.dirname(source)) !== config,
  });
  return copy;
}

// Starts orvo-host serving its page on a free port, on a copy of config; resolves once it prints
// its address. listen may name the port of a host that has stopped, to start it again there.
function startHost({ panel = 'routing.orvo_ui', panels = panelFolder(),
  config = path.join(repo, 'demo', 'config'), listen = '127.0.0.1:0', args = [], env = {} } = {}) {
  const copy = configCopy(config);
  const child = spawn(hostProgram(), ['--config', copy, '--panels', panels, '--panel', panel,
    '--listen', listen, ...args], {
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  let output = '';
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    fs.rmSync(copy, { recursive: true, force: true });
    resolve({ code, signal });
  }));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`orvo-host did not start: ${errors}`)), 20000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /orvo-host: open (http:\/\/\S+)/.exec(output);
      if (found && timer) {
        clearTimeout(timer);
        resolve({
          url: found[1],
          child,
          lines: () => output,
          errors: () => errors,
          write: (line) => child.stdin.write(`${line}\n`),
          // SIGTERM: the host stops on its own thread, deleting every component.
          stop: async () => {
            if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
            return exited;
          },
          exited,
        });
      }
    });
    // A host that ends before it serves leaves no timer behind to keep the tests running.
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`orvo-host ended (${code}): ${errors}`));
    });
  });
}

// Opens the page on the panel view and waits for the host's first picture.
async function openPage(browser, url, view = '#panel') {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url + view);
  await page.evaluate(() => window.orvo.ready);
  return page;
}

function control(page, controlPath) {
  return page.locator(`[data-path="${controlPath}"]`);
}

module.exports = { repo, findChromium, hostProgram, panelFolder, launchBrowser, startHost, openPage,
  control, fs };
