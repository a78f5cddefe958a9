// Takes the pictures of the README: the routing panel after a few takes (docs/routing.png), the
// XY panel with a source and a destination picked (docs/xy_panel.png) and its source list
// searched (docs/xy_search.png), and the take history after three takes (docs/history.png), from
// orvo-host on the demo facility in Debian's Chromium.
// Run: node host/web/tests/screenshots.js
'use strict';

const path = require('node:path');
const h = require('./harness');

const docs = path.join(h.repo, 'docs');

async function routing(browser, host) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 520 } });
  await page.goto(`${host.url}#panel`);
  await page.evaluate(() => window.orvo.ready);
  for (const [source, dest] of [[1, 1], [5, 3], [7, 4]]) {
    await page.evaluate(([s, d]) => window.orvo.send({ op: 'route', device: 12, source: s, dest: d }),
      [source, dest]);
  }
  await h.control(page, 'src2').click();
  await h.control(page, 'dest2/btnDest').click();
  await h.control(page, 'take/take').click();
  await h.control(page, 'dest2/lblTally').filter({ hasText: 'ST1 CAM 02' }).waitFor();
  await h.control(page, 'src6').click();
  await page.locator('[data-path="take/preset_source"]', { hasText: '6' }).waitFor();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(docs, 'routing.png') });
  await page.close();
}

async function xy(browser, host) {
  const page = await browser.newPage({ viewport: { width: 1060, height: 730 } });
  await page.goto(`${host.url}#panel`);
  await page.evaluate(() => window.orvo.ready);
  await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'matrixPanel.orvo_ui' }));
  const sources = h.control(page, 'xy/sources');
  // The destination first: picking it shows the source it is on (BLACK, as the demo starts).
  await h.control(page, 'xy/dests').locator('.row[data-row="2"]').click();
  await h.control(page, 'xy/takeDest').filter({ hasText: 'MV01 IN 03' }).waitFor();
  await page.waitForTimeout(200);
  await sources.locator('.viewport').evaluate((viewport) => { viewport.scrollTop = 0; });
  await sources.locator('.row[data-row="4"]').click();
  await h.control(page, 'xy/btnTake').click();
  await h.control(page, 'xy/sourceNo').filter({ hasText: '5' }).waitFor();
  await h.control(page, 'xy/numpad_1').click();
  await h.control(page, 'xy/numpad_2').click();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(docs, 'xy_panel.png') });
  await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
  await page.close();
}

async function xySearch(browser, host) {
  const page = await browser.newPage({ viewport: { width: 1060, height: 730 } });
  await page.goto(`${host.url}#panel`);
  await page.evaluate(() => window.orvo.ready);
  await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'matrixPanel.orvo_ui' }));
  const sources = h.control(page, 'xy/sources');
  await sources.locator('.row').first().waitFor();
  await sources.locator('.search').fill('cam 07');
  await sources.locator('.row').nth(3).click();
  await h.control(page, 'xy/takeSource').filter({ hasText: 'ST4 CAM 07' }).waitFor();
  await sources.locator('.search').focus();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(docs, 'xy_search.png') });
  await page.evaluate(() => window.orvo.send({ op: 'open', panel: 'routing.orvo_ui' }));
  await page.close();
}

async function history(browser, host) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 560 } });
  await page.goto(`${host.url}#panel`);
  await page.evaluate(() => window.orvo.ready);
  for (const [source, dest] of [[3, 1], [4, 2], [6, 4]]) {
    await h.control(page, `src${source}`).click();
    await h.control(page, `dest${dest}/btnDest`).click();
    await h.control(page, 'take/take').click();
    await h.control(page, `dest${dest}/lblTally`).filter({ hasText: `CAM 0${source}` }).waitFor();
  }
  await page.locator('#toggle-history').click();
  await page.locator('#history-table tbody tr').nth(2).waitFor();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(docs, 'history.png') });
  await page.locator('#toggle-history').click();
  await page.close();
}

(async () => {
  const host = await h.startHost({ panel: 'routing.orvo_ui', panels: path.join(h.repo, 'demo', 'panels') });
  const browser = await h.launchBrowser();
  try {
    await routing(browser, host);
    await xy(browser, host);
    await xySearch(browser, host);
    await history(browser, host);
    console.log(`wrote routing.png, xy_panel.png, xy_search.png and history.png in ${docs}`);
  } finally {
    await browser.close();
    await host.stop();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
