// The page's speed against an optimized orvo-host on the demo facility, in Debian's Chromium
// (run by `./orvo bench`; ORVO_HOST names the host program):
//   1. a click on TAKE to the tally's change on the page (the DOM, and the frame after it),
//      median and p99, in two phases: TAKE as soon as the preset shows, and after a random gap
//      of 0 to 60 ms (as a person presses). Each beside the floor of the same takes on a bare
//      page and WebSocket server (bare_websocket.js) in the same Chromium, in rounds that
//      alternate between the two, and the ratio of the two medians;
//   2. 1000 changes a second for 5 seconds (slot changes of a lock slot, then crosspoints),
//      the updates the page applies, and whether it ends on the last state;
//   3. opening the XY panel (4096 ports a router) to its first drawn list row.
'use strict';

const h = require('./harness');
const bare = require('./bare_websocket');

const kTakes = 200;
const kRounds = 4;
const kMaxGapMs = 60;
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

// Notes when the pointer went up, and arms an observer that notes when the element at selector
// first holds expected and the animation frame after that.
async function installClock(page) {
  await page.evaluate(() => {
    window.bench = {};
    document.addEventListener('pointerup', () => { window.bench.clicked = performance.now(); },
      true);
    window.bench.arm = (selector, expected) => {
      const tally = document.querySelector(selector);
      window.bench.done = false;
      const observer = new MutationObserver(() => {
        if (tally.textContent.trim() !== expected) return;
        observer.disconnect();
        window.bench.changed = performance.now();
        requestAnimationFrame(() => {
          window.bench.painted = performance.now();
          window.bench.done = true;
        });
      });
      observer.observe(tally, { childList: true, characterData: true, subtree: true });
    };
  });
}

// One take: arms the clock on the tally, clicks at point, and adds what it measured to times.
async function takeOnce(page, point, tallySelector, expected, times) {
  await page.evaluate(([selector, text]) => window.bench.arm(selector, text),
    [tallySelector, expected]);
  await page.mouse.click(point.x, point.y);
  await page.waitForFunction(() => window.bench.done, null, { polling: 'raf' });
  const measured = await page.evaluate(() => window.bench);
  times.dom.push(measured.changed - measured.clicked);
  times.frame.push(measured.painted - measured.clicked);
}

function gapFor(withGap) {
  return withGap ? Math.random() * kMaxGapMs : 0;
}

// The panel: a source, the preset shows it, (the gap,) TAKE, the tally shows the source.
async function panelRound(page, count, withGap, times) {
  const take = await centre(h.control(page, 'take/take'));
  for (let i = 0; i < count; i += 1) {
    const source = 3 + (times.dom.length % 2);
    await h.control(page, `src${source}`).click();
    await page.locator('[data-path="take/preset_source"]', { hasText: String(source) }).waitFor();
    const gap = gapFor(withGap);
    if (gap > 0) await page.waitForTimeout(gap);
    await takeOnce(page, take, '[data-path="dest1/lblTally"]', `ST1 CAM 0${source}`, times);
  }
}

// The bare page: the same steps, each answered by the bare server.
async function bareRound(page, count, withGap, times) {
  const take = await centre(page.locator('#take'));
  for (let i = 0; i < count; i += 1) {
    const expected = String(Number(await page.locator('#preset').textContent() || 0) + 1);
    await page.locator('#src').click();
    await page.locator('#preset', { hasText: expected }).waitFor();
    const gap = gapFor(withGap);
    if (gap > 0) await page.waitForTimeout(gap);
    await takeOnce(page, take, '#tally', expected, times);
  }
}

// Both pages in rounds that alternate, so that the machine's load weighs on each alike.
async function takes(panelPage, barePage, withGap) {
  const panel = { dom: [], frame: [] };
  const floor = { dom: [], frame: [] };
  for (let round = 0; round < kRounds; round += 1) {
    await panelRound(panelPage, kTakes / kRounds, withGap, panel);
    await bareRound(barePage, kTakes / kRounds, withGap, floor);
  }
  return { withGap, panel, floor };
}

function ratio(values, floorValues) {
  return (percentile(values, 0.5) / percentile(floorValues, 0.5)).toFixed(2);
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
  const bareServer = await bare.startBarePageServer();
  const browser = await h.launchBrowser();
  try {
    const page = await h.openPage(browser, host.url);
    const barePage = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await barePage.goto(bareServer.url);
    await barePage.evaluate(() => window.bare.ready);
    await h.control(page, 'dest1/btnDest').click();
    await page.locator('[data-path="dest1/btnDest"].state-dest_selected').waitFor();
    await installClock(page);
    await installClock(barePage);
    const phases = [await takes(page, barePage, false), await takes(page, barePage, true)];
    const slotRate = await rate(page, host, 'slot');
    const routeRate = await rate(page, host, 'route');
    const open = await opens(page);
    console.log(`page latency on ${h.hostProgram()}`);
    for (const { withGap, panel, floor } of phases) {
      const phase = withGap ? `after a random gap of 0 to ${kMaxGapMs} ms` : 'with no gap';
      console.log(`  click on TAKE ${phase}, ${kTakes} takes each, ${kRounds} alternating rounds:`);
      console.log(`    to the tally in the DOM: ${summary(panel.dom)}; bare page ` +
        `${summary(floor.dom)}; ratio ${ratio(panel.dom, floor.dom)}`);
      console.log(`    to the next animation frame after it (a bound on the paint): ` +
        `${summary(panel.frame)}; bare page ${summary(floor.frame)}; ratio ` +
        `${ratio(panel.frame, floor.frame)}`);
    }
    for (const r of [slotRate, routeRate]) {
      console.log(`  ${r.kind} changes offered ${r.offered.toFixed(0)}/s: page got ` +
        `${r.messages.toFixed(0)} messages/s, applied ${r.updates.toFixed(0)} updates/s in ` +
        `${r.frames.toFixed(0)} batches/s; last state shown: ${r.finalOk ? 'yes' : 'NO'}`);
    }
    console.log(`  open the XY panel to its first list row, ${kOpens} opens: ` +
      `median ${percentile(open, 0.5).toFixed(1)} ms, worst ${Math.max(...open).toFixed(1)} ms`);
  } finally {
    await browser.close();
    await bareServer.close();
    await host.stop();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
