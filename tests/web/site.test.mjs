// The site (scripts/build-site.sh) from a host on 127.0.0.1 that each test starts and stops:
// installable, offline after one visit, a new build taking over whole at the next start, the
// address's fragment carrying the pool, and input given faster than the core answers.
// Run by scripts/test-web.sh: QZ_SITE=folder QZ_WEB_SOURCE=ui/web QZ_WEB_BUILD=its build
// folder node --test tests/web/site.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import {
  canvasPixels,
  control,
  desktop,
  launch,
  openPage,
  phone,
  press,
  serve,
  settle,
  setField,
  sitePath,
  statusText,
  usePageUrl,
} from './browser.mjs';

const webSource = process.env.QZ_WEB_SOURCE;
const webBuild = process.env.QZ_WEB_BUILD;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

function copyFolder(from, to) {
  fs.cpSync(from, to, { recursive: true });
}

// The site's folder once more, from the same build, with one source file changed: the
// build's own assembly step (ui/web/assemble.cmake), as a second build of the site runs it.
function secondBuild(into, change) {
  const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-sources-'));
  copyFolder(webSource, sources);
  change(sources);
  execFileSync('cmake', [
    `-DSOURCE_DIR=${sources}`,
    `-DFILLED=${path.join(webBuild, 'page.filled.html')}`,
    `-DMANIFEST=${path.join(webBuild, 'manifest.webmanifest')}`,
    `-DCORE_DIR=${path.join(webBuild, 'core-site')}`,
    `-DICONS=${path.join(webSource, '..', '..', 'data', 'icons', 'web')}`,
    `-DSCREENSHOTS=${path.join(webSource, '..', '..', 'data', 'web-screenshots')}`,
    `-DOUTPUT=${into}`,
    '-DSTEP=site',
    '-P',
    path.join(sources, 'assemble.cmake'),
  ]);
  fs.rmSync(sources, { recursive: true, force: true });
}

async function until(what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The service worker controls the page and its cache holds every file of the build.
async function offlineReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until('the service worker to control the page', () =>
    page.evaluate(() => navigator.serviceWorker.controller !== null),
  );
  return page.evaluate(async () => {
    const names = await caches.keys();
    return names;
  });
}

async function singleAtStepTen(page) {
  await setField(page, 'Trefferstufe', 10);
  await press(page, 'Einzelwert');
  return statusText(page);
}

describe('the site', () => {
  it('is installable: the browser finds nothing missing', async () => {
    const host = await serve(sitePath);
    usePageUrl(host.url);
    try {
      const { page, errors } = await openPage(browser, phone);
      const session = await page.createCDPSession();
      await offlineReady(page);
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await (await fetch(new URL('manifest.webmanifest', host.url))).json();
      assert.equal(manifest.name, 'Wahrscheinlichkeitsrechner QZ');
      assert.equal(manifest.lang, 'de');
      assert.equal(manifest.display, 'standalone');
      assert.deepEqual(
        manifest.icons.map((icon) => [icon.sizes, icon.purpose]),
        [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']],
      );
      assert.deepEqual(errors, []);
      await session.detach();
      await page.close();
    } finally {
      await host.stop();
    }
  });

  it('opens and computes offline after one visit: reload and a new tab', async () => {
    const host = await serve(sitePath);
    usePageUrl(host.url);
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openPage(context, phone);
      const caches = await offlineReady(page);
      assert.equal(caches.length, 1);
      await host.stop();
      // Where the browser offers it for a page its service worker controls.
      await page.setOfflineMode(true).catch(() => {});
      await page.reload({ waitUntil: 'load', timeout: 20000 });
      await page.waitForSelector('html[data-ready]', { timeout: 20000 });
      assert.equal(await singleAtStepTen(page), 'P(X>10)=0,4');
      const { page: tab } = await openPage(context, phone);
      assert.equal(await singleAtStepTen(tab), 'P(X>10)=0,4');
      await tab.close();
      await page.close();
    } finally {
      await host.stop();
      await context.close();
    }
  });

  it('serves its files by static routes, an address with a query by its fetch handler', async () => {
    const host = await serve(sitePath);
    usePageUrl(host.url);
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openPage(context, desktop);
      await offlineReady(page);
      await page.close();
      await host.stop();
      // Offline: what the routes answered came from the cache, without the worker's script.
      const { page: tab } = await openPage(context, desktop);
      const sources = await tab.evaluate(() =>
        [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
          .filter((entry) => 'workerMatchedSourceType' in entry)
          .map((entry) => `${new URL(entry.name).pathname} ${entry.workerMatchedSourceType}`),
      );
      for (const source of sources) {
        assert.match(source, / cache$/);
      }
      assert.equal(await singleAtStepTen(tab), 'P(X>10)=0,4');
      await tab.close();
      // The routes take no address with a query; the fetch handler matches it without.
      usePageUrl(`${host.url}?from=home`);
      const { page: queried } = await openPage(context, desktop);
      assert.equal(await singleAtStepTen(queried), 'P(X>10)=0,4');
      await queried.close();
    } finally {
      await host.stop();
      await context.close();
    }
  });

  it('takes a new build over whole at the next start and deletes the old cache', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-site-'));
    copyFolder(sitePath, folder);
    const host = await serve(folder);
    usePageUrl(host.url);
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openPage(context, desktop);
      const [oldCache] = await offlineReady(page);
      // The second build, with one file changed, where the first was.
      const second = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-site-'));
      secondBuild(second, (sources) =>
        fs.appendFileSync(path.join(sources, 'page.css'), '\n.second-build {\n  order: 1;\n}\n'),
      );
      fs.rmSync(folder, { recursive: true, force: true });
      copyFolder(second, folder);
      fs.rmSync(second, { recursive: true, force: true });
      // The running page keeps its build while the new one installs beside it.
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await until('the new build to install', () =>
        page.evaluate(async () => (await caches.keys()).length === 2),
      );
      const css = () => page.evaluate(async () => (await fetch('page.css')).text());
      assert.ok(!(await css()).includes('second-build'), 'a mix of two builds');
      await page.close();
      // The next start: the new build, and only its cache. The old worker lets go once its
      // last page has gone, which the browser may notice only after the next page has
      // started under it: then the start after that.
      let next = null;
      let names = null;
      for (let start = 0; start < 4 && !names; ++start) {
        await next?.close();
        ({ page: next } = await openPage(context, desktop));
        names = await until('the old cache to go', async () => {
          const keys = await next.evaluate(() => caches.keys());
          return keys.length === 1 && keys[0] !== oldCache ? keys : null;
        }, 5000).catch(() => null);
      }
      assert.ok(names, 'the old cache stayed');
      assert.notEqual(names[0], oldCache);
      await next.reload({ waitUntil: 'load' });
      await next.waitForSelector('html[data-ready]', { timeout: 20000 });
      assert.ok(
        (await next.evaluate(async () => (await fetch('page.css')).text())).includes('second-build'),
      );
      assert.equal(await singleAtStepTen(next), 'P(X>10)=0,4');
      await next.close();
    } finally {
      await host.stop();
      await context.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

// Everything a slow user would see at the end: fields, status, table and chart.
async function endState(page) {
  await settle(page);
  const fields = await page.$$eval('input[role="spinbutton"]', (inputs) =>
    inputs.map((input) => `${input.id}=${input.value}`),
  );
  const table = await page.$$eval('#valueRows td', (cells) => cells.map((cell) => cell.textContent));
  const pixels = (await canvasPixels(page)).bytes.toString('base64');
  return { fields, status: await statusText(page), table, pixels, hash: await page.evaluate(() => location.hash) };
}

describe('the address and fast input', () => {
  let host;
  before(async () => {
    host = await serve(sitePath);
    usePageUrl(host.url);
  });
  after(async () => {
    await host?.stop();
  });

  it('follows the controls in its fragment and opens a shared address with the same pool', async () => {
    const { page } = await openPage(browser, desktop);
    const length = await page.evaluate(() => history.length);
    await setField(page, 'Trefferstufe', 10);
    await setField(page, 'Anzahl W20', 2);
    await setField(page, 'Würfelergebnis', 17);
    await setField(page, 'Maximalwert', 33);
    const hash = await page.evaluate(() => location.hash);
    assert.equal(hash, '#ts=10&w=0,1,0,1,0,2&s=17&max=33');
    assert.equal(await page.evaluate(() => history.length), length, 'the history entry replaced');
    await press(page, 'Einzelwert');
    const shared = await page.evaluate(() => location.href);
    const expected = await endState(page);
    usePageUrl(shared);
    const { page: tab } = await openPage(browser, phone);
    await press(tab, 'Einzelwert');
    const opened = await endState(tab);
    assert.deepEqual(opened.fields, expected.fields);
    assert.equal(opened.status, expected.status);
    assert.equal(opened.hash, hash);
    // Nothing kept elsewhere.
    assert.deepEqual(
      await tab.evaluate(() => [document.cookie, localStorage.length, sessionStorage.length]),
      ['', 0, 0],
    );
    usePageUrl(host.url);
    await tab.close();
    await page.close();
  });

  // Each row: the fragment opened, and the fields it gives (step, six dice, threshold,
  // maximum).
  const fragments = [
    { name: 'out of range goes to the nearest ends', hash: '#ts=99&w=12,-1,0,0,0,3&s=500&max=0', fields: [50, 9, 0, 0, 0, 0, 3, 200, 1] },
    { name: 'huge numbers do not wrap', hash: '#ts=4294967299&w=0,0,0,0,0,0&s=-4294967296&max=4294967396', fields: [50, 0, 0, 0, 0, 0, 0, 0, 100] },
    { name: 'the step alone fills its pool', hash: '#ts=10', fields: [10, 0, 1, 0, 1, 0, 0, 10, 20] },
    { name: 'malformed values are passed over', hash: '#ts=abc&w=1,2&s=7.5&max=1e2', fields: [3, 1, 0, 0, 0, 0, 0, 10, 20] },
    { name: 'unknown keys and junk are passed over', hash: '#foo=1&&=&s=%ZZ&max=50', fields: [3, 1, 0, 0, 0, 0, 0, 10, 50] },
    { name: 'no fragment at all', hash: '#', fields: [3, 1, 0, 0, 0, 0, 0, 10, 20] },
    { name: 'percent-encoded commas', hash: '#ts=4&w=0%2C1%2C0%2C1%2C0%2C2&s=17&max=33', fields: [4, 0, 1, 0, 1, 0, 2, 17, 33] },
    { name: 'everything percent-encoded', hash: '#ts=%31%30&w=1%2c2%2C3%2C4%2C5%2C6', fields: [10, 1, 2, 3, 4, 5, 6, 10, 20] },
  ];
  const order = ['udTS', 'udw4', 'udw6', 'udw8', 'udw10', 'udw12', 'udw20', 'udS', 'udmax'];
  it('takes the fragment\'s values through the controls\' own rules', async () => {
    for (const each of fragments) {
      usePageUrl(host.url + each.hash);
      const { page, errors } = await openPage(browser, desktop);
      await settle(page);
      const fields = await page.$$eval('input[role="spinbutton"]', (inputs) =>
        Object.fromEntries(inputs.map((input) => [input.id, Number(input.value)])),
      );
      assert.deepEqual(order.map((id) => fields[id]), each.fields, each.name);
      assert.deepEqual(errors, [], each.name);
      await page.close();
    }
    usePageUrl(host.url);
  });

  it('follows the controls again after a fragment with nothing usable in it', async () => {
    // Opened so: the address is the controls' at once.
    usePageUrl(`${host.url}#foo`);
    const { page } = await openPage(browser, desktop);
    usePageUrl(host.url);
    await settle(page);
    assert.equal(await page.evaluate(() => location.hash), '#ts=3&w=1,0,0,0,0,0&s=10&max=20');
    // Typed into the address while the page is shown, then a change.
    await setField(page, 'Trefferstufe', 10);
    await page.evaluate(() => {
      location.hash = '#foo';
    });
    await page.waitForFunction(() => location.hash !== '#foo', { timeout: 5000 });
    assert.equal(await page.evaluate(() => location.hash), '#ts=10&w=0,1,0,1,0,0&s=10&max=20');
    await page.evaluate(() => {
      location.hash = '#foo';
    });
    await setField(page, 'Würfelergebnis', 12);
    assert.equal(await page.evaluate(() => location.hash), '#ts=10&w=0,1,0,1,0,0&s=12&max=20');
    // The shared address gives the pool shown.
    usePageUrl(await page.evaluate(() => location.href));
    const { page: tab } = await openPage(browser, phone);
    usePageUrl(host.url);
    await press(tab, 'Einzelwert');
    assert.equal(await statusText(tab), 'P(X>12)=0,256666666666667');
    await tab.close();
    await page.close();
  });

  it('shares the address, or copies it and says so', async () => {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(host.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const { page } = await openPage(context, desktop);
    await setField(page, 'Trefferstufe', 12);
    const shared = await page.evaluate(() => typeof navigator.share === 'function');
    await press(page, 'Link teilen');
    if (!shared) {
      const note = await until('the status line', () => page.$eval('#shareStatus', (line) => line.textContent));
      assert.match(note, /^Link kopiert: http:\/\/127\.0\.0\.1:\d+\/#ts=12&/);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await page.evaluate(() => location.href));
    }
    await page.close();
    await context.close();
  });

  // The same inputs, given as fast as the browser takes them while the largest computation
  // runs, and one at a time: the same end.
  const burst = [
    ['click', 'btncalc'],
    // A queue of the largest command, so that the rest lands while the core computes.
    ['click', 'btncalc'],
    ['click', 'btncalc'],
    ['click', 'btncalc'],
    ['click', 'btncalc'],
    ['type', 'Würfelergebnis', '150'],
    ['click', 'btncalc'],
    ['click', 'btndraw'],
    ['tap', 'Anzahl W20 verringern'],
    ['type', 'Trefferstufe', '20'],
    ['key', 'Maximalwert', 'ArrowUp'],
    ['click', 'btndraw'],
    ['tap', 'Anzahl W4 erhöhen'],
    ['click', 'btncalc'],
  ];
  async function give(page, slowly) {
    for (const [kind, name, value] of burst) {
      if (kind === 'click') {
        await page.click(`#${name}`);
      } else if (kind === 'tap') {
        await (await control(page, name, 'button')).click();
      } else if (kind === 'type') {
        const field = await control(page, name, 'spinbutton');
        await field.focus();
        await field.evaluate((input) => input.select());
        await page.keyboard.type(value);
        await page.keyboard.press('Enter');
      } else {
        await (await control(page, name, 'spinbutton')).focus();
        await page.keyboard.press(value);
      }
      if (slowly) {
        await settle(page);
      }
    }
    return endState(page);
  }

  it('ends a burst of clicks and keys during the largest computation as slow inputs end', async () => {
    const states = [];
    for (const slowly of [true, false]) {
      const { page } = await openPage(browser, desktop);
      for (const [field, value] of [['Anzahl W4', 9], ['Anzahl W6', 9], ['Anzahl W8', 9], ['Anzahl W10', 9], ['Anzahl W12', 9], ['Anzahl W20', 9], ['Würfelergebnis', 200], ['Maximalwert', 100]]) {
        await setField(page, field, value);
      }
      // Slower, so that the burst lands while the core computes.
      if (!slowly) {
        // The buttons grey while a command runs, and still take the clicks.
        const busySeen = await page.$eval('#btncalc', (button) => {
          button.click();
          return button.getAttribute('aria-disabled') === 'true' &&
            document.getElementById('btndraw').getAttribute('aria-disabled') === 'true';
        });
        burst.shift();
        states.push({ ...(await give(page, false)), busySeen });
        burst.unshift(['click', 'btncalc']);
      } else {
        states.push(await give(page, true));
      }
      await page.close();
    }
    const [slow, fast] = states;
    assert.equal(fast.busySeen, true, 'the buttons were not greyed during the command');
    assert.deepEqual(fast.fields, slow.fields);
    assert.equal(fast.status, slow.status);
    assert.deepEqual(fast.table, slow.table);
    assert.equal(fast.hash, slow.hash);
    assert.ok(fast.pixels === slow.pixels, 'the charts differ');
  });
});

// The site's own files, as a browser and a launcher read them.
describe('the site\'s files', () => {
  it('logs nothing on a first visit', async () => {
    const host = await serve(sitePath);
    usePageUrl(host.url);
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const messages = [];
      page.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
      page.on('pageerror', (error) => messages.push(`error: ${error.message}`));
      await page.setViewport(phone);
      await page.goto(host.url, { waitUntil: 'load', timeout: 20000 });
      await page.waitForSelector('html[data-warm]', { timeout: 20000 });
      await offlineReady(page);
      await page.reload({ waitUntil: 'load', timeout: 20000 });
      await page.waitForSelector('html[data-warm]', { timeout: 20000 });
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(messages, []);
      await page.close();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it('opens index.html from a host that sends it on to the folder, online and offline', async () => {
    const host = await serve(sitePath, { redirectIndex: true });
    const context = await browser.createBrowserContext();
    try {
      usePageUrl(`${host.url}index.html`);
      const { page } = await openPage(context, phone);
      await offlineReady(page);
      // Now the service worker answers the navigation to index.html from its cache.
      for (const offline of [false, true]) {
        if (offline) {
          await page.setOfflineMode(true).catch(() => {});
        }
        await page.goto(`${host.url}index.html#ts=10`, { waitUntil: 'load', timeout: 20000 });
        await page.waitForSelector('html[data-ready]', { timeout: 20000 });
        await press(page, 'Einzelwert');
        assert.equal(await statusText(page), 'P(X>10)=0,4', offline ? 'offline' : 'online');
      }
      await page.close();
    } finally {
      await context.close();
      await host.stop();
    }
  });

  it('names two copies in two folders of one host as two apps', async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-folders-'));
    copyFolder(sitePath, path.join(parent, 'a'));
    copyFolder(sitePath, path.join(parent, 'b'));
    const host = await serve(parent);
    try {
      const ids = [];
      for (const folder of ['a', 'b']) {
        usePageUrl(`${host.url}${folder}/`);
        const { page } = await openPage(browser, phone);
        const session = await page.createCDPSession();
        const appId = await until('the manifest', () => session.send('Page.getAppId').then((answer) => answer.appId || null));
        ids.push(appId);
        await session.detach();
        await page.close();
      }
      assert.deepEqual(ids, [`${host.url}a/`, `${host.url}b/`]);
    } finally {
      await host.stop();
      fs.rmSync(parent, { recursive: true, force: true });
    }
  });

  it('keeps the maskable icon\'s picture in the safe circle and shows narrow and wide screenshots', async () => {
    const host = await serve(sitePath);
    usePageUrl(host.url);
    try {
      const { page } = await openPage(browser, desktop);
      const manifest = await (await fetch(new URL('manifest.webmanifest', host.url))).json();
      const decode = (src) => page.evaluate(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return { width: canvas.width, height: canvas.height, data: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data) };
      }, src);
      const icon = manifest.icons.find((each) => each.purpose === 'maskable');
      const { width, data } = await decode(icon.src);
      // The safe zone: the circle of 40 % of the size around the middle. Outside it, only
      // the tile's ground.
      const ground = data.slice(0, 4);
      let outside = 0;
      let inside = 0;
      for (let y = 0; y < width; ++y) {
        for (let x = 0; x < width; ++x) {
          const at = (y * width + x) * 4;
          const other = [0, 1, 2, 3].some((i) => Math.abs(data[at + i] - ground[i]) > 2);
          const r = Math.hypot(x + 0.5 - width / 2, y + 0.5 - width / 2);
          if (other && r > 0.4 * width) {
            ++outside;
          }
          if (other && r <= 0.4 * width) {
            ++inside;
          }
        }
      }
      assert.equal(outside, 0, 'pixels of the picture beyond the safe circle');
      assert.ok(inside > width * width * 0.1, 'the picture is missing');
      const shots = Object.fromEntries(manifest.screenshots.map((shot) => [shot.form_factor, shot]));
      assert.deepEqual(Object.keys(shots).sort(), ['narrow', 'wide']);
      for (const [factor, shot] of Object.entries(shots)) {
        const image = await decode(shot.src);
        assert.equal(`${image.width}x${image.height}`, shot.sizes, factor);
        assert.equal(image.width < image.height, factor === 'narrow', factor);
        assert.ok(shot.label, factor);
      }
      await page.close();
    } finally {
      await host.stop();
    }
  });

  it('says in one line that a new build waits, and loads it only when asked', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-site-'));
    copyFolder(sitePath, folder);
    const host = await serve(folder);
    usePageUrl(host.url);
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openPage(context, phone);
      await offlineReady(page);
      assert.equal(await page.$eval('#update', (line) => line.hidden), true);
      const second = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-site-'));
      secondBuild(second, (sources) =>
        fs.appendFileSync(path.join(sources, 'page.css'), '\n.second-build {\n  order: 1;\n}\n'),
      );
      fs.rmSync(folder, { recursive: true, force: true });
      copyFolder(second, folder);
      fs.rmSync(second, { recursive: true, force: true });
      await page.evaluate(() => {
        window.qzSamePage = true;
      });
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      const line = await until('the line about the new build', () =>
        page.$eval('#update', (each) => (each.hidden ? null : each.textContent.replace(/\s+/g, ' ').trim())),
      );
      assert.equal(line, 'Neue Version verfügbar – Neu laden');
      // Nothing reloads by itself.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await page.evaluate(() => window.qzSamePage), true);
      const css = () => page.evaluate(async () => (await fetch('page.css')).text());
      assert.ok(!(await css()).includes('second-build'));
      await Promise.all([
        page.waitForNavigation({ waitUntil: 'load', timeout: 20000 }),
        press(page, 'Neu laden').catch(() => {}),
      ]);
      await page.waitForSelector('html[data-ready]', { timeout: 20000 });
      assert.equal(await page.evaluate(() => window.qzSamePage), undefined);
      assert.ok((await css()).includes('second-build'), 'still the old build');
      assert.equal(await page.$eval('#update', (each) => each.hidden), true);
      await page.close();
    } finally {
      await host.stop();
      await context.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
