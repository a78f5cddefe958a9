// The page's speed against an optimized orvo-host on the demo facility, in Debian's Chromium
// (run by `./orvo bench`; ORVO_HOST names the host program):
//   1. a click on TAKE to the tally's change on the page (the DOM, and the frame after it),
//      median and p99 over 200 takes;
//   2. 1000 changes a second for 5 seconds (slot changes of a lock slot, then crosspoints),
//      the updates the page applies, and whether it ends on the last state;
//   3. opening the XY panel (4096 ports a router) to its first drawn list row.
'use strict';

const h = require('./harness');

const kTakes = 200;
const kRatePerSecond = 1000;
const kRateSeconds = 5;
const kOpens = 7;

function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

function summary(values) {
  return `median ${percentile(values, 0.5).toFixed(1)} ms, p99 ${percentile(values, 0.99).toFixed(1)} ms`;
}

async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function takes(page) {
  await h.control(page, 'dest1/btnDest').click();
  await page.locator('[data-path="dest1/btnDest"].state-dest_selected').waitFor();
  await page.evaluate(() => {
    window.bench = {};
    document.addEventListener('pointerup', () => { window.bench.clicked = performance.now(); },
      true);
  });
  const take = await centre(h.control(page, 'take/take'));
  const dom = [];
  const frame = [];
  for (let i = 0; i < kTakes; i += 1) {
    const source = 3 + (i % 2);
    const name = `ST1 CAM 0${source}`;
    await h.control(page, `src${source}`).click();
    await page.locator('[data-path="take/preset_source"]', { hasText: String(source) }).waitFor();
    await page.evaluate((expected) => {
      const tally = document.querySelector('[data-path="dest1/lblTally"]');
      window.bench.done = false;
      const observer = new MutationObserver(() => {
        if (tally.textContent !== expected) return;
        observer.disconnect();
        window.bench.changed = performance.now();
        requestAnimationFrame(() => {
          window.bench.painted = performance.now();
          window.bench.done = true;
        });
      });
      observer.observe(tally, { childList: true, characterData: true, subtree: true });
    }, name);
    await page.mouse.click(take.x, take.y);
    await page.waitForFunction(() => window.bench.done);
    const times = await page.evaluate(() => window.bench);
    dom.push(times.changed - times.clicked);
    frame.push(times.painted - times.clicked);
  }
  return { dom, frame };
}

async function rate(page, host, kind) {
  const before = await page.evaluate(() => ({ ...window.orvo.stats }));
  const total = kRatePerSecond * kRateSeconds;
  const started = Date.now();
  let sent = 0;
  let lastLine = '';
  await new Promise((resolve) => {
    const timer = setInterval(() => {
      const due = Math.min(total, Math.floor(((Date.now() - started) / 1000) * kRatePerSecond));
      for (; sent < due; sent += 1) {
        lastLine = kind === 'slot'
          ? `slot 14 1 ${sent % 2 === 0 ? '1' : '0'}`
          : `route 12 ${1 + (sent % 200)} 2`;
        host.write(lastLine);
      }
      if (sent >= total) {
        clearInterval(timer);
        resolve();
      }
    }, 5);
  });
  const seconds = (Date.now() - started) / 1000;
  // The last state: dest 1 locked (its LED lit) after a last "1", dest 2 on the last source.
  const lastSource = 1 + ((total - 1) % 200);
  const names = { 1: 'ST1 CAM 01' };
  await page.waitForTimeout(500);
  const after = await page.evaluate(() => ({ ...window.orvo.stats }));
  let finalOk;
  if (kind === 'slot') {
    const led = await page.locator('[data-path="dest1/btnDest"] .led').isVisible();
    finalOk = lastLine.endsWith(' 1') ? led : !led;
  } else {
    const expected = await page.evaluate((source) =>
      window.orvo.send({ op: 'query', kind: 'dest', device: 12, index: 2 })
        .then((answer) => answer.text), lastSource);
    const tally = (await h.control(page, 'dest2/lblTally').textContent()).trim();
    finalOk = expected.endsWith(`(${tally})`);
    names.last = tally;
  }
  return {
    kind,
    offered: total / seconds,
    messages: (after.messages - before.messages) / seconds,
    updates: (after.updates - before.updates) / seconds,
    frames: (after.frames - before.frames) / seconds,
    finalOk,
  };
}

async function opens(page) {
  const times = [];
  for (let i = 0; i < kOpens; i += 1) {
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await page.locator('[data-path="dest1/btnDest"]').waitFor();
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const started = performance.now();
      const observer = new MutationObserver(() => {
        if (!document.querySelector('[data-path="xy/sources"] .row')) return;
        observer.disconnect();
        resolve(performance.now() - started);
      });
      observer.observe(document.getElementById('stage'), { childList: true, subtree: true });
      window.orvo.send({ op: 'open', panel: 'xy.orvo_ui' });
    }));
    times.push(ms);
  }
  return times;
}

(async () => {
  const host = await h.startHost({ panel: 'routing.orvo_ui' });
  const browser = await h.launchBrowser();
  try {
    const page = await h.openPage(browser, host.url);
    const take = await takes(page);
    const slotRate = await rate(page, host, 'slot');
    const routeRate = await rate(page, host, 'route');
    const open = await opens(page);
    console.log(`page latency on ${h.hostProgram()}`);
    console.log(`  click on TAKE to the tally in the DOM, ${kTakes} takes: ${summary(take.dom)}`);
    console.log(`  ... to the next animation frame after it (a bound on the paint): ${summary(take.frame)}`);
    for (const r of [slotRate, routeRate]) {
      console.log(`  ${r.kind} changes offered ${r.offered.toFixed(0)}/s: page got ` +
        `${r.messages.toFixed(0)} messages/s, applied ${r.updates.toFixed(0)} updates/s in ` +
        `${r.frames.toFixed(0)} batches/s; last state shown: ${r.finalOk ? 'yes' : 'NO'}`);
    }
    console.log(`  open the XY panel to its first list row, ${kOpens} opens: ` +
      `median ${percentile(open, 0.5).toFixed(1)} ms, worst ${Math.max(...open).toFixed(1)} ms`);
  } finally {
    await browser.close();
    await host.stop();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
