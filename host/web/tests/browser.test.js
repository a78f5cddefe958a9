// The page in a real headless Chromium against orvo-host on the demo facility: routing with
// take and undo, two tabs in step, the gallery and the XY panel, presses the host refuses and
// why, a page that outlives its host, the page's layout, looks, roles and names, the keyboard
// and the search of long lists, and the password beyond loopback.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const kTimeout = { timeout: 10000 };

function tally(page, dest) {
  return h.control(page, `dest${dest}/lblTally`);
}

async function expectText(locator, text) {
  await locator.filter({ hasText: text }).waitFor(kTimeout);
  assert.equal((await locator.textContent()).trim(), text);
}

// One GET to 127.0.0.1:port naming host in its Host header; resolves with status and body.
function getFrom(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: target, headers,
      insecureHTTPParser: true }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

// The elements of the pane that reach past the viewport or past the pane's own box, and the
// scrolling boxes inside it whose content is wider than they are.
function overflowing(page, selector) {
  return page.evaluate((paneSelector) => {
    const pane = document.querySelector(paneSelector);
    const box = pane.getBoundingClientRect();
    const right = Math.min(box.right, document.documentElement.clientWidth);
    const found = [];
    for (const element of pane.querySelectorAll('*')) {
      const rect = element.getBoundingClientRect();
      if (rect.width === 0) continue;
      const name = element.tagName + (element.name ? `[name=${element.name}]` : '');
      if (rect.right > right + 0.5 || rect.left < box.left - 0.5) {
        found.push(`${name} ${rect.left}..${rect.right} past ${box.left}..${right}`);
      }
      if (element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible') {
        found.push(`${name} holds ${element.scrollWidth} px in ${element.clientWidth}`);
      }
    }
    return found;
  }, selector);
}

test.describe('the page', { concurrency: false }, () => {
  let host;
  let browser;

  test.before(async () => {
    browser = await h.launchBrowser();
    host = await h.startHost({ panel: 'routing.orvo_ui' });
  });

  test.after(async () => {
    await browser?.close();
    const end = await host?.stop();
    // SIGTERM stops the host cleanly: every component deleted, status 0.
    assert.deepEqual(end, { code: 0, signal: null });
    assert.match(host.errors(), /orvo-host: stopped; (\d+) of \1 components deleted/);
  });

  test('a take on the routing panel changes the tally in every tab, and undo puts it back',
    async () => {
      const page = await h.openPage(browser, host.url);
      const other = await h.openPage(browser, host.url);
      await h.control(page, 'src2').click();
      // Lit by the host's answer (a wire of the panel), not by the page.
      await page.locator('[data-path="src2"].state-source_selected').waitFor(kTimeout);
      await h.control(page, 'dest2/btnDest').click();
      await page.locator('[data-path="dest2/btnDest"].state-dest_selected').waitFor(kTimeout);
      await expectText(h.control(page, 'take/preset_dest'), 'Dest2');
      await h.control(page, 'take/take').click();
      await expectText(tally(page, 2), 'ST1 CAM 02');
      await expectText(tally(other, 2), 'ST1 CAM 02');

      await h.control(page, 'src3').click();
      await expectText(h.control(page, 'take/preset_source'), 'Source3');
      await h.control(page, 'take/take').click();
      await expectText(tally(page, 2), 'ST1 CAM 03');
      await h.control(page, 'take/undo').click();
      await expectText(tally(page, 2), 'ST1 CAM 02');
      await expectText(tally(other, 2), 'ST1 CAM 02');
      // The other destinations were never touched: still on the demo's starting BLACK.
      assert.equal((await tally(other, 1).textContent()).trim(), 'BLACK');
      await page.close();
      await other.close();
    });

  test('a tab opened later gets the whole picture, and the facility pane routes as the router',
    async () => {
      const page = await h.openPage(browser, host.url);
      await expectText(tally(page, 2), 'ST1 CAM 02');
      await page.locator('#toggle-facility').click();
      await page.locator('#devices tr', { hasText: 'rtr_main (MAIN)' }).click();
      // A router's size is its sources by its destinations, any other device's its slots.
      const size = (name) => page.locator('#devices tr', { hasText: name }).locator('td').nth(3);
      await expectText(size('rtr_main (MAIN)'), '4096 x 4096');
      await expectText(size('rtr_main_lock'), '65536 slots');
      const form = page.locator('#route-form');
      assert.equal(await form.locator('input[name=device]').inputValue(), '12');
      await form.locator('input[name=source]').fill('7');
      await form.locator('input[name=dest]').fill('4');
      await form.locator('button[type=submit]').click();
      await expectText(tally(page, 4), 'ST1 CAM 07');
      await page.locator('#route-read').click();
      await expectText(page.locator('#facility-result'),
        'destination 4 (MV01 IN 04): source 7 (ST1 CAM 07)');
      await page.close();
    });

  test('the history pane lists three takes newest first, as they are made, filtered by ' +
    'destination', async () => {
    const page = await h.openPage(browser, host.url);
    await page.locator('#toggle-history').click();
    const rows = page.locator('#history-table tbody tr');
    await page.locator('#history-note').filter({ hasText: 'newest first' }).waitFor(kTimeout);
    const before = await rows.count();
    const takes = [['src4', 'dest1', 'ST1 CAM 04'], ['src5', 'dest4', 'ST1 CAM 05'],
      ['src6', 'dest1', 'ST1 CAM 06']];
    for (const [source, dest, routed] of takes) {
      await h.control(page, source).click();
      await h.control(page, `${dest}/btnDest`).click();
      await page.locator(`[data-path="${dest}/btnDest"].state-dest_selected`).waitFor(kTimeout);
      await h.control(page, 'take/take').click();
      await expectText(h.control(page, `${dest}/lblTally`), routed);
    }
    // Pushed as each was recorded: the newest first, with who, where, before and after.
    await page.waitForFunction((count) =>
      document.querySelectorAll('#history-table tbody tr').length === count, before + 3, kTimeout);
    const cells = (n) => rows.nth(n).locator('td').allTextContents();
    const [time, workstation, panel, destination, sources, confirmed] = await cells(0);
    assert.match(time, /\d/);
    assert.deepEqual([workstation, panel, confirmed], ['1', 'routing', 'yes']);
    const firstDest = (await cells(2))[3];
    assert.equal(destination, firstDest);
    assert.match(sources, /^BLACK \(674\) \u2192 ST1 CAM 06 \(6\)$|ST1 CAM 04 \(4\) \u2192 ST1 CAM 06 \(6\)$/);
    assert.match((await cells(1))[4], /\u2192 ST1 CAM 05 \(5\)$/);
    assert.match((await cells(2))[4], /\u2192 ST1 CAM 04 \(4\)$/);
    // The filter keeps the takes of one destination, here by its name.
    await page.locator('#history-filter').fill(firstDest.replace(/ \(\d+\)$/, ''));
    const filtered = await page.locator('#history-table tbody tr td:nth-child(4)').allTextContents();
    assert.ok(filtered.length >= 2);
    assert.ok(filtered.every((text) => text === firstDest), filtered.join(', '));
    // A tab opened now gets the same list from the host.
    const other = await h.openPage(browser, host.url);
    await other.locator('#toggle-history').click();
    await other.waitForFunction((count) =>
      document.querySelectorAll('#history-table tbody tr').length === count, before + 3, kTimeout);
    await page.close();
    await other.close();
  });

  test('the debug pane shows the debug output, and the command log every command text', async () => {
    const page = await h.openPage(browser, host.url);
    await page.locator('#toggle-commands').click();
    await h.control(page, 'src5').click();
    const commands = page.locator('#log-commands');
    await commands.filter({ hasText: "TP 'text=ST1 CAM 05' '1' 'source'" }).waitFor(kTimeout);
    await page.locator('#toggle-debug').click();
    await h.control(page, 'dest1/btnDest').click();
    await page.locator('#log-debug')
      .filter({ hasText: 'crosspoint_button::buttonCallback btnDest Released' }).waitFor(kTimeout);
    await page.close();
  });

  test('the gallery lists the panel files with their descriptions and opens the XY panel; a pick ' +
    'of a source and a destination and a take make the crosspoint', async () => {
    const page = await h.openPage(browser, host.url, '');
    const xy = page.locator('.gallery-item[data-file="xy.orvo_ui"]');
    await expectText(xy.locator('.gallery-description'),
      'XY routing on the main and small routers: 4096 sources and destinations');
    assert.equal(await page.locator('.gallery-item').count(), 3);
    await xy.locator('.gallery-open').click();
    await page.locator('#workstation:not([hidden])').waitFor(kTimeout);
    const sources = h.control(page, 'xy/sources');
    // The destination first: picking one shows the source it is on (BLACK, as the demo starts),
    // which scrolls the source list down to it.
    await h.control(page, 'xy/dests').locator('.row[data-row="2"]').click();
    await expectText(h.control(page, 'xy/takeDest'), 'MV01 IN 03');
    await sources.locator('.row.selected[data-row="673"]').waitFor(kTimeout);
    await sources.locator('.viewport').evaluate((viewport) => { viewport.scrollTop = 0; });
    await sources.locator('.row[data-row="4"]').click();
    await expectText(h.control(page, 'xy/takeSource'), 'ST1 CAM 05');
    await h.control(page, 'xy/btnTake').click();
    // The crosspoint's revertive brings the routed source back into the source list.
    await expectText(h.control(page, 'xy/sourceNo'), '5');
    await sources.locator('.row.selected[data-row="4"]').waitFor(kTimeout);
    const routed = await page.evaluate(() =>
      window.orvo.send({ op: 'query', kind: 'dest', device: 12, index: 3 }));
    assert.deepEqual(routed.text, 'destination 3 (MV01 IN 03): source 5 (ST1 CAM 05)');
    // Only the rows in sight are drawn, though the list holds 4096.
    assert.ok(await sources.locator('.row').count() < 60);
    await sources.locator('.viewport').evaluate((viewport) => { viewport.scrollTop = 1e7; });
    await expectText(sources.locator('.row').last(), '1520 IPGW IN 512');
    assert.ok(await sources.locator('.row').count() < 60);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await page.close();
  });

  test('a keyboard entry reaches the component, which shows it', async () => {
    const page = await h.openPage(browser, host.url);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'xy.orvo_ui' }));
    await h.control(page, 'xy/sources').locator('.row[data-row="6"]').click();
    await page.locator('[data-path="xy/renameSource"]:not(.disabled)').click();
    // The rename dialog takes the place of the main panel, in the same rectangle.
    await expectText(h.control(page, 'xy/4:lblRenameAction'), 'Rename Source');
    assert.equal(await h.control(page, 'xy/sources').count(), 0);
    await h.control(page, 'xy/4:btnButtonName').click();
    const entry = h.control(page, 'xy/4:keyboard').locator('input');
    await page.waitForFunction(() => document.querySelector(
      '[data-path="xy/4:keyboard"] input').value === 'ST1 CAM 07', null, kTimeout);
    assert.equal(await entry.getAttribute('maxlength'), '16');
    await entry.fill('CAM SEVEN');
    await entry.press('Enter');
    await expectText(h.control(page, 'xy/4:preview_button_name'), 'CAM SEVEN');
    await h.control(page, 'xy/4:cancel').click();
    await h.control(page, 'xy/sources').waitFor(kTimeout);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await page.close();
  });

  test('a button that reports press and release is pressed while held', async () => {
    const page = await h.openPage(browser, host.url);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await h.control(page, 'menu').click();
    const hold = h.control(page, 'hold');
    await hold.waitFor(kTimeout);
    const box = await hold.boundingBox();
    await page.mouse.move(box.x + 20, box.y + 20);
    await page.mouse.down();
    await expectText(h.control(page, 'talk'), 'talking');
    await page.mouse.up();
    await expectText(h.control(page, 'talk'), 'idle');
    await h.control(page, 'back').click();
    await h.control(page, 'src1').waitFor(kTimeout);
    await page.close();
  });

  test('a WebSocket without the token, or from another origin, is refused and presses nothing',
    async () => {
      const page = await h.openPage(browser, host.url);
      await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
      await h.control(page, 'src8').waitFor(kTimeout);
      const token = await page.locator('meta[name="orvo-token"]').getAttribute('content');
      const wsUrl = host.url.replace('http:', 'ws:') + 'ws';
      const attempt = (url) => page.evaluate((target) => new Promise((resolve) => {
        const socket = new WebSocket(target);
        socket.onopen = () => {
          socket.send(JSON.stringify({ op: 'press', path: 'src8' }));
          resolve('open');
        };
        socket.onerror = () => resolve('refused');
      }), url);
      assert.equal(await attempt(wsUrl), 'refused');
      assert.equal(await attempt(`${wsUrl}?token=${'0'.repeat(token.length)}`), 'refused');

      // A page of another site that knows the token still cannot open the socket.
      const foreign = await browser.newPage();
      await foreign.route('http://foreign.test/**', (route) => route.fulfill({
        contentType: 'text/html', body: '<!doctype html><title>foreign</title>' }));
      await foreign.goto('http://foreign.test/');
      const fromForeign = await foreign.evaluate((target) => new Promise((resolve) => {
        const socket = new WebSocket(target);
        socket.onopen = () => {
          socket.send(JSON.stringify({ op: 'press', path: 'src8' }));
          resolve('open');
        };
        socket.onerror = () => resolve('refused');
      }), `${wsUrl}?token=${token}`);
      assert.equal(fromForeign, 'refused');
      await foreign.close();

      await page.waitForTimeout(200);
      assert.ok(!(await h.control(page, 'src8').getAttribute('class')).includes('source_selected'));
      await page.close();
    });

  test('a page open while its host stops reconnects to the host started again on its address',
    async () => {
      const first = await h.startHost({ panel: 'routing.orvo_ui' });
      const page = await h.openPage(browser, first.url);
      const oldToken = await page.locator('meta[name="orvo-token"]').getAttribute('content');
      await first.stop();
      await page.locator('#link.offline').waitFor(kTimeout);
      const again = await h.startHost({ panel: 'routing.orvo_ui',
        listen: `127.0.0.1:${new URL(first.url).port}` });
      try {
        assert.equal(again.url, first.url);
        await page.locator('#link.live').waitFor(kTimeout);
        await h.control(page, 'src4').click();
        // Lit by the new host's answer.
        await page.locator('[data-path="src4"].state-source_selected').waitFor(kTimeout);
        // The page was not loaded again: it still carries the token it was served with.
        assert.equal(await page.locator('meta[name="orvo-token"]').getAttribute('content'),
          oldToken);
      } finally {
        await page.close();
        await again.stop();
      }
    });

  test('the header shows the workstation, and the panels list the panel files in folders',
    async () => {
      const page = await h.openPage(browser, host.url, '');
      // The demo's configuration makes this workstation 1, which its workstations name.
      await expectText(page.locator('#workstation-id'), 'Workstation 1: MCR Desk 1');
      const nested = page.locator('#gallery-files .gallery-file[data-file="take/p1.orvo_ui"]');
      await expectText(nested.locator('.gallery-name'), 'take/p1');
      assert.ok(await page.locator('#gallery-folders').isVisible());
      assert.equal(await page.locator('.gallery-item').count(), 3);
      await page.close();
    });

  test('the facility pane fits its box at 1280x800 and 1920x1080', async () => {
    const page = await h.openPage(browser, host.url);
    await page.locator('#toggle-facility').click();
    await page.locator('#devices tr', { hasText: 'rtr_main (MAIN)' }).waitFor(kTimeout);
    assert.deepEqual(await overflowing(page, '#facility'), []);
    await page.setViewportSize({ width: 1920, height: 1080 });
    assert.deepEqual(await overflowing(page, '#facility'), []);
    await page.close();
  });

  test('a disabled button looks disabled: undo before and after it is available', async () => {
    const page = await h.openPage(browser, host.url);
    const look = () => h.control(page, 'take/undo').evaluate((element) => {
      const style = getComputedStyle(element);
      return { filter: style.filter, border: style.borderTopStyle, image: style.backgroundImage,
        disabled: element.disabled };
    });
    await h.control(page, 'src6').click();
    await h.control(page, 'dest3/btnDest').click();
    await page.locator('[data-path="dest3/btnDest"].state-dest_selected').waitFor(kTimeout);
    await h.control(page, 'take/take').click();
    await expectText(tally(page, 3), 'ST1 CAM 06');
    await page.locator('[data-path="take/undo"]:not(.disabled)').waitFor(kTimeout);
    const available = await look();
    await h.control(page, 'take/undo').click();
    await page.locator('[data-path="take/undo"].disabled').waitFor(kTimeout);
    const unavailable = await look();
    assert.deepEqual({ ...available, image: available.image.startsWith('linear-gradient') },
      { filter: 'none', border: 'solid', image: true, disabled: false });
    assert.deepEqual(unavailable,
      { filter: 'grayscale(1)', border: 'dashed', image: 'none', disabled: true });
    await page.close();
  });

  test('the page applies a quiet update and the answer to a press in the frame they arrive, and a ' +
    'burst once a frame', async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    // Counts frames (first in every frame's callbacks, so a message between frames sees the
    // last one's number) and notes the frame each message arrives in, before the page sees it.
    await page.addInitScript(() => {
      const seen = { frame: 0, arrivals: [], applied: [] };
      window.seen = seen;
      const tick = () => {
        seen.frame += 1;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      const Native = window.WebSocket;
      window.WebSocket = class extends Native {
        constructor(...args) {
          super(...args);
          this.addEventListener('message', (event) => {
            seen.arrivals.push({ t: JSON.parse(event.data).t, frame: seen.frame });
          });
        }
      };
    });
    await page.goto(`${host.url}#panel`);
    await page.evaluate(() => window.orvo.ready);
    // Each change of destination 3's tally, with the frame it was drawn in and the frame the
    // update that drew it arrived in.
    await page.evaluate(() => {
      const tally = document.querySelector('[data-path="dest3/lblTally"]');
      new MutationObserver(() => {
        const updates = window.seen.arrivals.filter((message) => message.t === 'update');
        window.seen.applied.push({ text: tally.textContent.trim(), frame: window.seen.frame,
          arrived: updates[updates.length - 1].frame });
      }).observe(tally, { childList: true, characterData: true, subtree: true });
    });
    const applied = () => page.evaluate(() => window.seen.applied.splice(0));
    const quiet = () => page.waitForTimeout(200);

    await quiet();
    host.write('route 12 5 3');
    await expectText(tally(page, 3), 'ST1 CAM 05');
    const [update] = await applied();
    assert.equal(update.frame, update.arrived, 'a quiet update waits for no frame');

    await h.control(page, 'dest3/btnDest').click();
    await page.locator('[data-path="dest3/btnDest"].state-dest_selected').waitFor(kTimeout);
    const take = await h.control(page, 'take/take').boundingBox();
    for (const source of [6, 7, 6]) {
      await quiet();
      await applied();
      // TAKE as soon as the preset shows, right behind the answer to the source's press.
      await h.control(page, `src${source}`).click();
      await expectText(h.control(page, 'take/preset_source'), `Source${source}`);
      await page.mouse.click(take.x + take.width / 2, take.y + take.height / 2);
      await expectText(tally(page, 3), `ST1 CAM 0${source}`);
      const [answer] = (await applied()).filter((change) => change.text.endsWith(source));
      assert.equal(answer.frame, answer.arrived, `the take of source ${source} waits for no frame`);
    }

    await quiet();
    await applied();
    host.write(Array.from({ length: 40 }, (_, i) => `route 12 ${i + 1} 3`).join('\n'));
    await expectText(tally(page, 3), 'ST3 CAM 08');
    const burst = await applied();
    assert.ok(burst.length >= 1 && burst.length < 40, `${burst.length} frames for 40 changes`);
    for (let i = 0; i < burst.length; i += 1) {
      assert.ok(burst[i].frame - burst[i].arrived <= 1, 'each applied by the frame after it came');
      if (i > 0) assert.ok(burst[i].frame > burst[i - 1].frame, 'at most one a frame');
    }
    await page.close();
  });

  test('the debug pane opens at its newest line and stays there unless scrolled up; an empty ' +
    'command log says how to fill it', async () => {
    const page = await h.openPage(browser, host.url);
    // Enough lines that the pane scrolls: each press of a destination button writes one.
    for (let i = 0; i < 40; i += 1) {
      await page.evaluate(() => window.orvo.send({ op: 'press', path: 'dest1/btnDest' }));
    }
    const log = page.locator('#log-debug');
    await page.locator('#toggle-debug').click();
    // A page that shows the pane is sent the recent lines then.
    await page.waitForFunction(() => document.getElementById('log-debug').textContent
      .split('\n').length > 40, null, kTimeout);
    const place = () => log.evaluate((element) => ({
      scrolls: element.scrollHeight > element.clientHeight,
      atEnd: element.scrollTop + element.clientHeight >= element.scrollHeight - 4,
      top: element.scrollTop,
    }));
    assert.deepEqual({ ...(await place()), top: 0 }, { scrolls: true, atEnd: true, top: 0 });
    const lines = async () => (await log.textContent()).split('\n').length;
    let before = await lines();
    await page.evaluate(() => window.orvo.send({ op: 'press', path: 'dest1/btnDest' }));
    await page.waitForFunction((count) => document.getElementById('log-debug').textContent
      .split('\n').length > count, before, kTimeout);
    assert.equal((await place()).atEnd, true);
    await log.evaluate((element) => { element.scrollTop = 0; });
    before = await lines();
    await page.evaluate(() => window.orvo.send({ op: 'press', path: 'dest1/btnDest' }));
    await page.waitForFunction((count) => document.getElementById('log-debug').textContent
      .split('\n').length > count, before, kTimeout);
    assert.equal((await place()).top, 0);

    await page.locator('.log-tab[data-log="commands"]').click();
    const hint = await page.locator('#log-commands').evaluate((element) =>
      getComputedStyle(element, '::before').content);
    assert.match(hint, /^"No command texts yet\. While Commands in the bar is on/);
    await page.close();
  });

  test('each control kind has its role and its name, from its text or its id, and its state; ' +
    'the controls are in the order of the panel\'s geometry', async () => {
    const page = await h.openPage(browser, host.url);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'kinds/controls.orvo_ui' }));
    await h.control(page, 'meter').waitFor(kTimeout);
    await h.control(page, 'place/take').waitFor(kTimeout);
    // The file lists them out of order; the page puts them top to bottom, then left to right.
    assert.equal(await page.locator('#stage').ariaSnapshot(), [
      '- status: All controls',
      '- button "blank"',
      '- button "GO NOW"',
      '- button "OFF" [disabled]',
      '- listbox "names"',
      '- button "SRC" [pressed]',
      '- button "DEST"',
      '- note "unknown class gauge"',
      '- group "entry":',
      '  - textbox "entry"',
      '- group "place":',
      '  - status: Source -',
      '  - status',
      '  - status: Dest -',
      '  - status',
      '  - button "TAKE" [disabled]',
      '  - button "UNDO" [disabled]',
      '- progressbar "meter": "40"',
    ].join('\n'));
    assert.equal(await h.control(page, 'locked').getAttribute('aria-description'), 'locked');
    // A list of no more than 200 rows has no search.
    assert.equal(await h.control(page, 'names').locator('.search').isHidden(), true);
    assert.equal(await h.control(page, 'place/take').getAttribute('aria-keyshortcuts'), 'Alt+T');
    // Every kind the host's control::className names has its module on the page.
    assert.deepEqual(await page.evaluate(() => window.orvo.kinds()),
      ['button', 'component', 'error', 'keyboard', 'label', 'listbox', 'progress']);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await page.close();
  });

  test('type-ahead in the focused XY list (4096 ports) picks the first row holding what was ' +
    'typed; its search shows only the rows holding it, and a pick there picks it', async () => {
    const page = await h.openPage(browser, host.url);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'xy.orvo_ui' }));
    const sources = h.control(page, 'xy/sources');
    await sources.locator('.row').first().waitFor(kTimeout);
    await sources.getByRole('listbox').focus();
    // The demo has no IPGW IN 51: the first row holding the text is IPGW IN 510's.
    await page.keyboard.type('ipgw in 51');
    await expectText(h.control(page, 'xy/takeSource'), 'IPGW IN 510');
    const picked = sources.locator('.row.selected');
    await picked.waitFor(kTimeout);
    assert.match(await picked.textContent(), /IPGW IN 510$/);

    const spacerHeight = () => sources.locator('.spacer').evaluate((spacer) => spacer.offsetHeight);
    const allRows = await spacerHeight();
    const search = sources.getByRole('searchbox', { name: 'Search sources' });
    await search.fill('cam 07');
    assert.ok(await spacerHeight() < allRows / 10);
    const shown = await sources.locator('.row').allTextContents();
    assert.ok(shown.length > 1 && shown.every((text) => text.includes('CAM 07')), shown.join());
    const row = sources.locator('.row').nth(2);
    const number = Number(await row.getAttribute('data-row'));
    const name = (await row.textContent()).replace(/^\d+\s*/, '');
    await row.click();
    await expectText(h.control(page, 'xy/takeSource'), name);
    await sources.locator(`.row.selected[data-row="${number}"]`).waitFor(kTimeout);
    // The host's list is as it was: Esc clears the search, and every row is back.
    await search.press('Escape');
    assert.equal(await search.inputValue(), '');
    assert.equal(await spacerHeight(), allRows);
    await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
    await page.close();
  });

  test('a press the host refuses shows its reason at the control: UNDO with nothing to undo, ' +
    'by its shortcut and by a click', async () => {
    const page = await h.openPage(browser, host.url);
    await h.control(page, 'src1').click();
    await h.control(page, 'dest1/btnDest').click();
    await page.locator('[data-path="take/undo"].disabled').waitFor(kTimeout);
    await page.keyboard.press('Alt+U');
    const reason = page.locator('.reason[data-reason-for="take/undo"]');
    await expectText(reason, 'disabled or hidden');
    await reason.evaluate((note) => { note.dataset.seen = 'yes'; });
    // A click on the disabled button is sent too, and its refusal shown afresh.
    await h.control(page, 'take/undo').click({ force: true });
    await expectText(page.locator('.reason[data-reason-for="take/undo"]:not([data-seen])'),
      'disabled or hidden');
    await page.close();
  });

  test('the server answers only for its own files and its own name', async () => {
    const { port } = new URL(host.url);
    const get = (target, headers = {}) => new Promise((resolve, reject) => {
      const request = http.request({ host: '127.0.0.1', port, path: target, headers,
        insecureHTTPParser: true }, (response) => {
        response.resume();
        response.on('end', () => resolve(response.statusCode));
      });
      request.on('error', reject);
      request.end();
    });
    assert.equal(await get('/'), 200);
    assert.equal(await get('/static/app.js'), 200);
    assert.equal(await get('/static/../../../etc/passwd'), 404);
    assert.equal(await get('/static/%2e%2e/%2e%2e/etc/passwd'), 404);
    assert.equal(await get('/pixmap/../orvo'), 404);
    assert.equal(await get('/', { Host: 'attacker.example:80' }), 403);
    assert.equal(await get('/ws'), 400);
  });
});

test.describe('the page by keyboard', { concurrency: false }, () => {
  let browser;

  test.before(async () => {
    browser = await h.launchBrowser();
  });

  test.after(async () => {
    await browser?.close();
  });

  // Presses Tab until the focus is on the control whose text is text; the controls passed.
  async function tabTo(page, text) {
    const passed = [];
    for (let i = 0; i < 60; i += 1) {
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const element = document.activeElement;
        return { path: element.dataset.path || null,
          text: element.innerText.replace(/\s+/g, ' ').trim() };
      });
      if (focused.path) passed.push(focused.path);
      if (focused.text === text) return passed;
    }
    throw new Error(`no control ${text} within 60 presses of Tab: ${passed.join(' ')}`);
  }

  test('the README\'s routing panel by the keyboard alone: Tab to a source, Enter, Tab to a ' +
    'destination, Enter, Alt+T takes; the help pane names the shortcuts', async () => {
    const host = await h.startHost({ panel: 'routing.orvo_ui',
      panels: path.join(h.repo, 'demo', 'panels') });
    try {
      const page = await h.openPage(browser, host.url);
      assert.deepEqual(await tabTo(page, 'ST1 CAM 03'), ['gallery', 'src1', 'src2', 'src3']);
      await page.keyboard.press('Enter');
      await page.locator('[data-path="src3"].state-source_selected').waitFor(kTimeout);
      assert.deepEqual(await tabTo(page, 'MCR MON 02'),
        ['src4', 'src5', 'src6', 'src7', 'src8', 'dest1/btnDest', 'dest2/btnDest']);
      await page.keyboard.press('Enter');
      await page.locator('[data-path="dest2/btnDest"].state-dest_selected').waitFor(kTimeout);
      await expectText(h.control(page, 'take/dest'), 'MCR MON 02');
      await page.keyboard.press('Alt+T');
      await expectText(tally(page, 2), 'ST1 CAM 03');
      // The focus stayed where it was.
      assert.equal(await page.evaluate(() => document.activeElement.dataset.path), 'dest2/btnDest');
      await page.keyboard.press('?');
      const help = page.locator('#help');
      await help.waitFor(kTimeout);
      await expectText(help.locator('.help-shortcuts dd').first(), 'TAKE (take/take)');
      await expectText(help.locator('.help-shortcuts dd').nth(1), 'UNDO (take/undo)');
      await page.close();
    } finally {
      await host.stop();
    }
  });

  test('digits pressed on a focused numpad key press the numpad\'s digits, Esc its clear key',
    async () => {
      const host = await h.startHost({ panel: 'xy.orvo_ui' });
      try {
        const page = await h.openPage(browser, host.url);
        await h.control(page, 'xy/numpad_5').focus();
        await page.keyboard.type('42');
        await expectText(h.control(page, 'xy/lblNumpad'), '42');
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.querySelector('[data-path="xy/lblNumpad"]')
          .textContent === '', null, kTimeout);
        await page.close();
      } finally {
        await host.stop();
      }
    });

  test('the focused list keeps its focus and scroll when the page reconnects to its host ' +
    'started again', async () => {
    const first = await h.startHost({ panel: 'xy.orvo_ui' });
    const page = await h.openPage(browser, first.url);
    const list = h.control(page, 'xy/sources').getByRole('listbox');
    await h.control(page, 'xy/sources').locator('.row').first().waitFor(kTimeout);
    await list.focus();
    const top = await list.evaluate((viewport) => {
      viewport.scrollTop = 600 * (Math.round(13 * 1.55) + 2);
      viewport.dataset.before = 'yes';
      return viewport.scrollTop;
    });
    await h.control(page, 'xy/sources').locator('.row[data-row="600"]').waitFor(kTimeout);
    const fulls = await page.evaluate(() => window.orvo.stats.fulls);
    await first.stop();
    await page.locator('#link.offline').waitFor(kTimeout);
    const again = await h.startHost({ panel: 'xy.orvo_ui',
      listen: `127.0.0.1:${new URL(first.url).port}` });
    try {
      await page.locator('#link.live').waitFor(kTimeout);
      await page.waitForFunction((count) => window.orvo.stats.fulls > count, fulls, kTimeout);
      assert.deepEqual(await page.evaluate(() => ({
        focused: document.activeElement.dataset.before,
        top: document.activeElement.scrollTop,
      })), { focused: 'yes', top });
      await h.control(page, 'xy/sources').locator('.row[data-row="600"]').waitFor(kTimeout);
    } finally {
      await page.close();
      await again.stop();
    }
  });
});

test.describe('a page served beyond loopback', { concurrency: false }, () => {
  let browser;
  let folder;

  test.before(async () => {
    browser = await h.launchBrowser();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvo-password-'));
  });

  test.after(async () => {
    await browser?.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  function passwordFile(name, mode) {
    const file = path.join(folder, name);
    fs.writeFileSync(file, 'open sesame\n');
    fs.chmodSync(file, mode);
    return file;
  }

  test('needs a password file that only its owner can read', async () => {
    await assert.rejects(h.startHost({ listen: '0.0.0.0:0' }),
      /orvo-host ended \(2\): orvo-host: 0\.0\.0\.0 is not a loopback address: anyone who can reach it could press the page's buttons, so it needs --password-file FILE/);
    const open = passwordFile('group-readable', 0o640);
    await assert.rejects(h.startHost({ listen: '0.0.0.0:0', args: ['--password-file', open] }),
      new RegExp(`orvo-host ended \\(2\\): orvo-host: the password file ${open} is open to ` +
        'others \\(mode 0640\\)'));
  });

  test('asks for the password, then serves the page and its socket; answers to the names ' +
    'that reach it and tells of a foreign one once', async () => {
    const file = passwordFile('password', 0o600);
    const host = await h.startHost({ listen: '0.0.0.0:0',
      args: ['--password-file', file, '--allow-host', 'desk9.example'],
      env: { QD_WORKSTATION: '0' } });
    try {
      // Printed with the machine's name; opened here only through loopback.
      const { port } = new URL(host.url);
      assert.equal(new URL(host.url).hostname, os.hostname().toLowerCase());
      assert.equal((await getFrom(port, '/', { Host: `desk9.example:${port}` })).status, 200);
      assert.equal((await getFrom(port, '/', { Host: `${os.hostname()}:${port}` })).status, 200);
      for (let i = 0; i < 2; i += 1) {
        assert.equal((await getFrom(port, '/', { Host: `foreign.example:${port}` })).status, 403);
      }
      const refusals = host.errors().match(/refused a request from \S+ for Host "foreign\.example:\d+"/g);
      assert.equal(refusals.length, 1, host.errors());

      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(`http://127.0.0.1:${port}/#panel`);
      const password = page.locator('input[name=password]');
      await password.fill('open sesam');
      await password.press('Enter');
      await expectText(page.locator('.login-note'), 'Wrong password.');
      await page.locator('input[name=password]').fill('open sesame');
      await page.locator('input[name=password]').press('Enter');
      await page.waitForFunction(() => window.orvo, null, kTimeout);
      await page.evaluate(() => window.orvo.ready);
      await expectText(page.locator('#workstation-id'), 'Workstation 0 (none set)');
      await page.locator('#nav-panel').click();
      await h.control(page, 'src3').click();
      await page.locator('[data-path="src3"].state-source_selected').waitFor(kTimeout);
      assert.doesNotMatch(host.errors() + host.lines(), /open sesame/);
      await page.close();
    } finally {
      await host.stop();
    }
  });
});
