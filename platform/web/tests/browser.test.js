// The page in a real headless Chromium against orvo-host on the demo facility: routing with
// take and undo, two tabs in step, the gallery and the XY panel, presses the host refuses, and a
// page that outlives its host.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const h = require('./harness');

const kTimeout = { timeout: 10000 };

function tally(page, dest) {
  return h.control(page, `dest${dest}/lblTally`);
}

async function expectText(locator, text) {
  await locator.filter({ hasText: text }).waitFor(kTimeout);
  assert.equal((await locator.textContent()).trim(), text);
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
