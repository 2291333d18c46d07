// The page in headless Chromium at a phone's and a desktop's viewport, used as a person
// uses it: controls found by their accessible names, values typed, buttons pressed, the
// status read. Texts are compared with qzcalc, the download with qzcalc's export bytes, the
// canvas with the window room's own raster (window_reference, native).
// Run by scripts/test-web.sh: node --test tests/web/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  canvasPixels,
  chartPoint,
  control,
  desktop,
  dieNames,
  form,
  launch,
  openPage,
  pageUrl,
  phone,
  press,
  qzcalc,
  reference,
  serve,
  settle,
  setDice,
  setField,
  sitePath,
  statusText,
  usePageUrl,
} from './browser.mjs';

let browser;
let host = null;
before(async () => {
  browser = await launch();
  if (form === 'site') {
    host = await serve(sitePath);
    usePageUrl(host.url);
  }
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

describe('on a desktop', () => {
  it('gives every control its accessible name', async () => {
    const { page } = await openPage(browser, desktop);
    const names = [
      ['Trefferstufe', 'spinbutton'],
      ...dieNames.map((name) => [name, 'spinbutton']),
      ['Würfelergebnis', 'spinbutton'],
      ['Maximalwert', 'spinbutton'],
      ['Einzelwert', 'button'],
      ['Verteilung', 'button'],
      ['Verteilung Exportieren (*.xls)', 'button'],
      ['Info ...', 'button'],
      ['Wahrscheinlichkeitsverteilung', 'slider'],
    ];
    for (const [name, role] of names) {
      await control(page, name, role);
    }
    // The start: step 3 fills one W4; the window's start captions, and no distribution yet,
    // though the largest clicks have run unseen.
    assert.equal(await statusText(page), 'P(X>10)=');
    assert.equal(await page.$$eval('#valueRows tr', (rows) => rows.length), 0);
    const values = await page.$$eval('input[role="spinbutton"]', (inputs) =>
      Object.fromEntries(inputs.map((input) => [input.getAttribute('aria-label'), input.value])),
    );
    assert.deepEqual(values, {
      Trefferstufe: '3',
      'Würfelergebnis': '10',
      Maximalwert: '20',
      'Anzahl W4': '1',
      'Anzahl W6': '0',
      'Anzahl W8': '0',
      'Anzahl W10': '0',
      'Anzahl W12': '0',
      'Anzahl W20': '0',
    });
    await page.close();
  });

  // Each case: the inputs, then "Einzelwert"; the status must be qzcalc's line.
  const singleCases = [
    { name: 'the start pool at its threshold', step: 3, threshold: 10 },
    { name: 'step 10 at 10 (2/5)', step: 10, threshold: 10 },
    { name: 'one W4 at 40 (scientific)', dice: [1, 0, 0, 0, 0, 0], threshold: 40 },
    { name: 'the empty pool', dice: [0, 0, 0, 0, 0, 0], threshold: 0 },
    { name: 'step 50 at 100', step: 50, threshold: 100 },
    { name: 'a mixed pool', dice: [2, 0, 3, 0, 1, 4], threshold: 77 },
    { name: 'nine of each at 200', dice: [9, 9, 9, 9, 9, 9], threshold: 200 },
  ];
  it('shows qzcalc single\'s texts for a table of pools', async () => {
    const { page } = await openPage(browser, desktop);
    for (const pool of singleCases) {
      const args = ['single', '--threshold', String(pool.threshold), '--decimal-separator', ','];
      if (pool.step !== undefined) {
        await setField(page, 'Trefferstufe', pool.step);
        args.push('--step', String(pool.step));
      } else {
        await setDice(page, pool.dice);
        args.push('--dice', pool.dice.join(','));
      }
      await setField(page, 'Würfelergebnis', pool.threshold);
      await press(page, 'Einzelwert');
      assert.equal(await statusText(page), qzcalc(...args).toString().trimEnd(), pool.name);
    }
    await page.close();
  });

  it('keeps typed values in their ranges', async () => {
    const { page } = await openPage(browser, desktop);
    const field = (name) => control(page, name, 'spinbutton');
    const value = async (name) => (await field(name)).evaluate((input) => input.value);
    await setField(page, 'Trefferstufe', 99); // beyond the end: the end
    assert.equal(await value('Trefferstufe'), '50');
    assert.equal(await value('Anzahl W8'), '2'); // step 50's pool
    await setField(page, 'Anzahl W4', -3);
    assert.equal(await value('Anzahl W4'), '0');
    await setField(page, 'Würfelergebnis', 'abc'); // no number: the old value stays
    assert.equal(await value('Würfelergebnis'), '10');
    // A die set by hand stays until the step changes.
    await setField(page, 'Anzahl W20', 7);
    await setField(page, 'Maximalwert', 5);
    assert.equal(await value('Anzahl W20'), '7');
    await setField(page, 'Trefferstufe', 4);
    assert.deepEqual(
      await Promise.all(dieNames.map(value)),
      ['0', '1', '0', '0', '0', '0'],
    );
    await page.close();
  });

  it('works from the keyboard alone', async () => {
    const { page } = await openPage(browser, desktop);
    await (await control(page, 'Trefferstufe', 'spinbutton')).focus();
    await page.keyboard.press('ArrowUp'); // step 4: one W6
    await settle(page);
    assert.equal(await (await control(page, 'Anzahl W6', 'spinbutton')).evaluate((i) => i.value), '1');
    // Tab reaches "Einzelwert"; Enter presses it.
    let focused = '';
    for (let i = 0; i < 30 && focused !== 'Einzelwert'; ++i) {
      await page.keyboard.press('Tab');
      focused = await page.evaluate(() => document.activeElement.textContent);
    }
    assert.equal(focused, 'Einzelwert');
    await page.keyboard.press('Enter');
    await settle(page);
    assert.equal(
      await statusText(page),
      qzcalc('single', '--step', '4', '--threshold', '10', '--decimal-separator', ',')
        .toString()
        .trimEnd(),
    );
    // The keys move the readout over the focused chart.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter'); // "Verteilung"
    await settle(page);
    await (await control(page, 'Wahrscheinlichkeitsverteilung', 'slider')).focus();
    await page.keyboard.press('End');
    assert.equal(
      await statusText(page),
      reference(['set:udTS=4', 'click:btndraw', 'move:305,103']).label,
    );
    await page.close();
  });

  it('draws the window room\'s pixels at a ratio of 1, marks and readout included', async () => {
    const { page } = await openPage(browser, desktop);
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Verteilung');
    const point = await chartPoint(page, 100, 50);
    await page.mouse.move(point.x, point.y);
    const expected = reference(['set:udTS=10', 'click:btndraw', 'move:100,50'], { pixels: true });
    assert.equal(await statusText(page), expected.label);
    const shown = await canvasPixels(page);
    assert.deepEqual([shown.width, shown.height], [311, 211]);
    assert.ok(shown.bytes.equals(expected.pixels), 'the canvas differs from the raster');
    await page.close();
  });

  it('follows a held button beyond the chart to the last entry', async () => {
    const { page } = await openPage(browser, desktop);
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Verteilung');
    const inside = await chartPoint(page, 200, 100);
    const beyond = await chartPoint(page, 400, 100);
    await page.mouse.move(inside.x, inside.y);
    await page.mouse.down();
    await page.mouse.move(beyond.x, beyond.y);
    assert.equal(
      await statusText(page),
      reference(['set:udTS=10', 'click:btndraw', 'move:200,100', 'move:400,100']).label,
    );
    await page.mouse.up();
    // Without the button the chart receives nothing there: the label stays.
    const before = await statusText(page);
    await page.mouse.move(beyond.x, beyond.y + 40);
    assert.equal(await statusText(page), before);
    await page.close();
  });

  it('downloads exactly qzcalc\'s export bytes, named Verteilung.xls or as given', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    const { page } = await openPage(browser, desktop);
    const download = async (name) => {
      await press(page, 'Verteilung Exportieren (*.xls)');
      const file = path.join(folder, name);
      for (let i = 0; i < 100 && !fs.existsSync(file); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return fs.readFileSync(file);
    };
    try {
      // Before any computation: the three lines of an empty table.
      assert.ok(
        (await download('Verteilung.xls')).equals(
          Buffer.from('W4\tW6\tW8\tW10\tW12\tW20\r\n0\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n'),
        ),
      );
      await setField(page, 'Trefferstufe', 10);
      await setField(page, 'Maximalwert', 37);
      await press(page, 'Verteilung');
      // A single value of another pool afterwards: the file keeps the table's own pool.
      await setField(page, 'Trefferstufe', 41);
      await press(page, 'Einzelwert');
      const name = await control(page, 'Dateiname', 'textbox');
      await name.click();
      await page.keyboard.type('Wurf');
      const bytes = await download('Wurf.xls');
      const expected = qzcalc('distribution', '--step', '10', '--max', '37', '--decimal-separator', ',');
      assert.ok(bytes.equals(expected), `the download differs:\n${bytes}\n${expected}`);
    } finally {
      await page.close();
      await session.detach();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  it('makes no request after it has loaded', async () => {
    const { page, requests, errors } = await openPage(browser, desktop);
    await setDice(page, [1, 2, 3, 0, 0, 1]);
    await press(page, 'Einzelwert');
    await press(page, 'Verteilung');
    await press(page, 'Info ...');
    await page.keyboard.press('Escape');
    const point = await chartPoint(page, 50, 50);
    await page.mouse.move(point.x, point.y);
    // Data and blob URLs (the one-file page's own WebAssembly and worker) are no network;
    // the site asks its own host for its files, and nothing else.
    const own = (url) => url.startsWith('data:') || url.startsWith('blob:') || (host && url.startsWith(host.url));
    assert.deepEqual(
      requests.filter((url) => !own(url)),
      [],
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('shows an exception of the core as a message and goes on', async () => {
    const { page } = await openPage(browser, desktop);
    // No such control: the logic throws, the core must not abort its WebAssembly.
    await page.evaluate(() => window.qzCore.send({ type: 'button', id: 9999 }));
    await settle(page);
    const box = await page.$eval('#errorBox', (dialog) => [dialog.open, dialog.textContent]);
    assert.equal(box[0], true);
    assert.match(box[1], /no control 9999\./);
    await press(page, 'OK');
    await press(page, 'Einzelwert');
    assert.equal(
      await statusText(page),
      qzcalc('single', '--step', '3', '--threshold', '10', '--decimal-separator', ',')
        .toString()
        .trimEnd(),
    );
    await page.close();
  });

  it('shows and closes the info window', async () => {
    const { page } = await openPage(browser, desktop);
    await press(page, 'Info ...');
    const open = await page.$eval('#frmInfo', (dialog) => [dialog.open, dialog.textContent]);
    assert.equal(open[0], true);
    assert.match(open[1], /Wahrscheinlichkeitsrechner QZ/);
    await press(page, 'Schließen');
    assert.equal(await page.$eval('#frmInfo', (dialog) => dialog.open), false);
    await page.close();
  });
});

describe('in the browser\'s language', () => {
  // Intl's separator of the language, or "." where it is no usable one-byte character.
  const cases = [
    { language: 'de-DE', text: 'P(X>1)=0,75' },
    { language: 'en-US', text: 'P(X>1)=0.75' },
    { language: 'fr-CH', text: 'P(X>1)=0,75' },
    { language: 'ar-EG', text: 'P(X>1)=0.75' }, // "٫" is no ASCII character
  ];
  for (const { language, text } of cases) {
    it(`${language} gives ${text}`, async () => {
      const { page } = await openPage(browser, desktop, { language });
      await setField(page, 'Würfelergebnis', 1);
      await press(page, 'Einzelwert');
      assert.equal(await statusText(page), text);
      await page.close();
    });
  }
});

describe('on a phone', () => {
  it('fits 360 pixels without sideways scrolling, before and after a result', async () => {
    const { page } = await openPage(browser, phone);
    // A page wider than the screen also widens the layout viewport beyond 360.
    const overflow = () =>
      page.evaluate(() => [
        document.documentElement.scrollWidth,
        window.innerWidth,
        window.visualViewport.scale,
      ]);
    assert.deepEqual(await overflow(), [360, 360, 1]);
    await setDice(page, [9, 9, 9, 9, 9, 9]);
    await setField(page, 'Würfelergebnis', 199);
    await press(page, 'Einzelwert');
    await setField(page, 'Maximalwert', 100);
    await press(page, 'Verteilung');
    await page.$eval('details', (details) => {
      details.open = true;
    });
    assert.deepEqual(await overflow(), [360, 360, 1]);
    await page.close();
  });

  it('gives every touch target at least 44 x 44 CSS pixels', async () => {
    const { page } = await openPage(browser, phone);
    const small = await page.$$eval('button, input, summary, canvas', (targets) =>
      targets
        .filter((target) => target.getClientRects().length > 0)
        .map((target) => {
          const box = target.getBoundingClientRect();
          return { name: target.getAttribute('aria-label') || target.textContent || target.id, w: box.width, h: box.height };
        })
        .filter((box) => box.w < 44 || box.h < 44),
    );
    assert.deepEqual(small, []);
    await page.close();
  });

  it('steps an up-down once per tap of its buttons', async () => {
    const { page } = await openPage(browser, phone);
    const value = async () =>
      (await control(page, 'Anzahl W4', 'spinbutton')).evaluate((input) => input.value);
    const tap = async (name) => {
      await (await control(page, name, 'button')).tap();
      await settle(page);
    };
    await tap('Anzahl W4 erhöhen');
    assert.equal(await value(), '2');
    await tap('Anzahl W4 verringern');
    await tap('Anzahl W4 verringern');
    assert.equal(await value(), '0');
    await tap('Anzahl W4 verringern'); // no wrap below 0
    assert.equal(await value(), '0');
    await page.close();
  });

  it('scales the chart by whole device pixels and follows a held finger', async () => {
    const { page } = await openPage(browser, phone);
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Verteilung');
    const first = await chartPoint(page, 60, 30);
    const second = await chartPoint(page, 150, 120);
    await page.touchscreen.touchStart(first.x, first.y);
    const touched = await statusText(page);
    await page.touchscreen.touchMove(second.x, second.y);
    const moved = await statusText(page);
    await page.touchscreen.touchEnd();
    assert.equal(touched, reference(['set:udTS=10', 'click:btndraw', 'move:60,30']).label);
    const expected = reference(['set:udTS=10', 'click:btndraw', 'move:60,30', 'move:150,120'], {
      pixels: true,
    });
    assert.equal(moved, expected.label);
    // Each chart pixel is a 3 x 3 block of device pixels of its colour.
    const shown = await canvasPixels(page);
    assert.deepEqual([shown.width, shown.height], [311 * 3, 211 * 3]);
    let differing = 0;
    for (let y = 0; y < shown.height; ++y) {
      for (let x = 0; x < shown.width; ++x) {
        const at = (y * shown.width + x) * 4;
        const from = (Math.floor(y / 3) * 311 + Math.floor(x / 3)) * 4;
        if (shown.bytes.readUInt32BE(at) !== expected.pixels.readUInt32BE(from)) {
          ++differing;
        }
      }
    }
    assert.equal(differing, 0);
    await page.close();
  });
});

describe('typed values, names and windows', () => {
  // Typed text, then the field left: a whole number goes to its nearest end, anything else
  // puts back what the field had. Nothing wraps on its way to the core.
  const typedCases = [
    { name: '2^32 + 10 in the threshold', field: 'Würfelergebnis', typed: '4294967306', shown: '200' },
    { name: '2^31 in the threshold', field: 'Würfelergebnis', typed: '2147483648', shown: '200' },
    { name: '-2^31 - 1 in the threshold', field: 'Würfelergebnis', typed: '-2147483649', shown: '0' },
    { name: 'a hundred digits in the step', field: 'Trefferstufe', typed: '9'.repeat(100), shown: '50' },
    { name: '2^32 + 1 in a die', field: 'Anzahl W4', typed: '4294967297', shown: '9' },
    { name: '2^32 in the maximum', field: 'Maximalwert', typed: '4294967296', shown: '100' },
    { name: 'a decimal point', field: 'Würfelergebnis', typed: '7.9', shown: '10' },
    { name: 'an exponent', field: 'Würfelergebnis', typed: '1e2', shown: '10' },
    { name: 'a decimal comma', field: 'Würfelergebnis', typed: '2,5', shown: '10' },
    { name: 'a decimal step', field: 'Trefferstufe', typed: '4.5', shown: '3' },
    { name: 'leading zeros and a sign', field: 'Würfelergebnis', typed: '+007', shown: '7' },
  ];
  it('keeps typed numbers whole and in range, and puts back what is not a whole number', async () => {
    const { page } = await openPage(browser, desktop);
    for (const each of typedCases) {
      // Anew, without the fragment the case before left.
      await page.goto(pageUrl, { waitUntil: 'load' });
      await page.waitForSelector('html[data-warm]', { timeout: 20000 });
      await setField(page, each.field, each.typed);
      const field = await control(page, each.field, 'spinbutton');
      assert.equal(await field.evaluate((input) => input.value), each.shown, each.name);
      // The core keeps the same: "Einzelwert" computes with what the field shows.
      if (each.field === 'Würfelergebnis') {
        await press(page, 'Einzelwert');
        assert.match(await statusText(page), new RegExp(`^P\\(X>${each.shown}\\)=`), each.name);
      }
      if (each.field === 'Trefferstufe') {
        const w4 = await (await control(page, 'Anzahl W4', 'spinbutton')).evaluate((input) => input.value);
        assert.equal(w4, each.shown === '3' ? '1' : '0', `${each.name}: the step's pool`);
      }
    }
    await page.close();
  });

  it('says so when a file name is too long, and downloads one just short enough', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    const { page } = await openPage(browser, desktop);
    try {
      const name = await control(page, 'Dateiname', 'textbox');
      // The browser keeps names of up to 244 bytes (255 less its ".crdownload").
      const longest = `${'a'.repeat(240)}.xls`;
      await name.evaluate((input, value) => {
        input.value = value;
      }, longest);
      await press(page, 'Verteilung Exportieren (*.xls)');
      const file = path.join(folder, longest);
      for (let i = 0; i < 100 && !fs.existsSync(file); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.ok(fs.existsSync(file), 'no download of a 244-character name');
      assert.equal(await page.$eval('#errorBox', (dialog) => dialog.open), false);
      await name.evaluate((input, value) => {
        input.value = value;
      }, `${'b'.repeat(247)}`); // 251 characters with its ".xls"
      await press(page, 'Verteilung Exportieren (*.xls)');
      const box = await page.$eval('#errorBox', (dialog) => [dialog.open, dialog.textContent]);
      assert.equal(box[0], true);
      assert.match(box[1], /Ungültiger Dateiname\./);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(fs.readdirSync(folder).filter((entry) => entry.startsWith('b')), []);
    } finally {
      await page.close();
      await session.detach();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  it('keeps the main window usable beside the info window', async () => {
    const { page } = await openPage(browser, desktop);
    await press(page, 'Info ...');
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Einzelwert');
    assert.equal(await statusText(page), 'P(X>10)=0,4');
    assert.equal(await page.$eval('#frmInfo', (dialog) => dialog.open), true);
    // Choosing it again keeps one info window.
    await press(page, 'Info ...');
    assert.equal(await page.$$eval('dialog[open]', (open) => open.length), 1);
    await page.close();
  });

  it('draws the chart in whole device pixels at a ratio of 1.5, beside its label "1"', async () => {
    const { page } = await openPage(browser, { ...desktop, deviceScaleFactor: 1.5 });
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Verteilung');
    const point = await chartPoint(page, 100, 50);
    await page.mouse.move(point.x, point.y);
    const expected = reference(['set:udTS=10', 'click:btndraw', 'move:100,50'], { pixels: true });
    assert.equal(await statusText(page), expected.label);
    // The canvas: whole device pixels, 624 x 423 (CSS sizes of 416 x 282 hold them exactly),
    // the chart's 2 x 2 blocks from its corner, nothing beyond them.
    const shown = await canvasPixels(page);
    assert.deepEqual([shown.width, shown.height], [624, 423]);
    let differing = 0;
    for (let y = 0; y < shown.height; ++y) {
      for (let x = 0; x < shown.width; ++x) {
        const at = (y * shown.width + x) * 4;
        const inside = x < 622 && y < 422;
        const from = (Math.floor(y / 2) * 311 + Math.floor(x / 2)) * 4;
        if (shown.bytes.readUInt32BE(at) !== (inside ? expected.pixels.readUInt32BE(from) : 0)) {
          ++differing;
        }
      }
    }
    assert.equal(differing, 0);
    // What reaches the screen: the chart's device pixels, each chart pixel a 2 x 2 block of
    // its colour where the chart paints (its strips are transparent where white).
    const box = await page.$eval('#imgP', (canvas) => {
      const bounds = canvas.getBoundingClientRect();
      return { left: bounds.left, top: bounds.top, width: bounds.width, height: bounds.height };
    });
    assert.deepEqual([box.width, box.height], [416, 282]);
    const screen = await page.screenshot({ encoding: 'base64' });
    // The browser snaps the canvas to the device pixel nearest its layout place: the chart is
    // sought there and one device pixel either way.
    const onScreen = await page.evaluate(
      async (png, left, top) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = 624;
        canvas.height = 424;
        const context = canvas.getContext('2d');
        context.drawImage(image, -Math.floor(left * 1.5) + 1, -Math.floor(top * 1.5) + 1);
        const data = context.getImageData(0, 0, 624, 424).data;
        let binary = '';
        for (let i = 0; i < data.length; i += 0x8000) {
          binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
        }
        return btoa(binary);
      },
      screen,
      box.left,
      box.top,
    );
    const device = Buffer.from(onScreen, 'base64');
    const wrongAt = (dx, dy) => {
      let count = 0;
      for (let y = 0; y < 422; ++y) {
        for (let x = 0; x < 622; ++x) {
          const from = (Math.floor(y / 2) * 311 + Math.floor(x / 2)) * 4;
          if (expected.pixels[from + 3] === 0xff &&
              device.readUInt32BE(((y + dy) * 624 + x + dx) * 4) !== expected.pixels.readUInt32BE(from)) {
            ++count;
          }
        }
      }
      return count;
    };
    const wrong = Math.min(...[0, 1, 2].flatMap((dy) => [0, 1, 2].map((dx) => wrongAt(dx, dy))));
    assert.equal(wrong, 0, 'device pixels differ from the raster in 2 x 2 blocks');
    // The label "1" ends left of the plot: the chart's text grows with it.
    const label = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector('[data-place="Label1"]'));
      const text = range.getBoundingClientRect();
      const bounds = document.getElementById('imgP').getBoundingClientRect();
      return { right: text.right, width: text.width, plotLeft: bounds.left + (5 * 2) / 1.5 };
    });
    // (Within a tenth of a CSS pixel: the layout rounds to 1/64.)
    assert.ok(label.width > 0 && label.right <= label.plotLeft + 0.1, JSON.stringify(label));
    await page.close();
  });

  // Tab from the top: each control reached must lie after the one before in reading order
  // (below it, or in its row to its right).
  for (const width of [560, 800, 1280]) {
    it(`reaches the controls in their visual order at ${width} pixels`, async () => {
      const { page } = await openPage(browser, { width, height: 900, deviceScaleFactor: 1 });
      await page.evaluate(() => document.activeElement?.blur());
      const seen = [];
      for (let i = 0; i < 40; ++i) {
        await page.keyboard.press('Tab');
        const at = await page.evaluate(() => {
          const focused = document.activeElement;
          if (!focused || focused === document.body) {
            return null;
          }
          const box = focused.getBoundingClientRect();
          return {
            name: focused.getAttribute('aria-label') || focused.textContent.trim() || focused.id,
            top: box.top + scrollY,
            bottom: box.bottom + scrollY,
            left: box.left,
            right: box.right,
          };
        });
        if (!at || (seen.length > 0 && at.name === seen[0].name)) {
          break;
        }
        seen.push(at);
      }
      assert.ok(seen.length >= 15, seen.map((each) => each.name).join(', '));
      for (let i = 1; i < seen.length; ++i) {
        const [a, b] = [seen[i - 1], seen[i]];
        const below = b.top >= a.bottom - 1;
        const sameRowRight = b.top < a.bottom && b.bottom > a.top && b.left >= a.right - 1;
        assert.ok(below || sameRowRight, `${a.name} then ${b.name}`);
      }
      await page.close();
    });
  }
});

// axe's checks, contrast among them, in both colour schemes: the page's own surfaces change
// under a dark scheme, with the values table and the info box shown.
describe('in light and dark', () => {
  const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  for (const scheme of ['light', 'dark']) {
    it(`passes axe in the ${scheme} scheme`, async () => {
      const { page } = await openPage(browser, desktop);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await press(page, 'Verteilung');
      await press(page, 'Info ...');
      await page.$eval('#values', (details) => {
        details.open = true;
      });
      // Evaluated over the DevTools protocol, which the page's script policy does not cover.
      await page.evaluate(axeSource);
      const violations = await page.evaluate(async () =>
        (await window.axe.run(document)).violations.map((violation) => ({
          id: violation.id,
          nodes: violation.nodes.map((node) => node.target.join(' ')),
        })),
      );
      assert.deepEqual(violations, []);
      await page.close();
    });
  }
});

// Input given faster than the core answers: every key counts, and what the page shows is
// what the core computes with once it has caught up.
describe('quick input', () => {
  const fieldValues = (page) =>
    page.$$eval('input[role="spinbutton"]', (inputs) =>
      Object.fromEntries(inputs.map((input) => [input.id, Number(input.value)])),
    );
  const diceOf = (values) => ['udw4', 'udw6', 'udw8', 'udw10', 'udw12', 'udw20'].map((id) => values[id]);

  it('ends 47 ArrowUp without delay at step 50, with its dice at once', async () => {
    const { page } = await openPage(browser, desktop);
    await (await control(page, 'Trefferstufe', 'spinbutton')).focus();
    for (let i = 0; i < 47; ++i) {
      await page.keyboard.press('ArrowUp');
    }
    // Before the core has answered: the step shows its pool (step 50: 2 W8, 2 W10 ...).
    const expectedDice = qzcalc('distribution', '--step', '50', '--max', '1', '--decimal-separator', ',')
      .toString()
      .split('\r\n')[1]
      .split('\t')
      .slice(0, 6)
      .map(Number);
    const shown = await fieldValues(page);
    assert.equal(shown.udTS, 50);
    assert.deepEqual(diceOf(shown), expectedDice);
    await settle(page);
    const settled = await fieldValues(page);
    assert.equal(settled.udTS, 50);
    assert.deepEqual(diceOf(settled), expectedDice);
    await press(page, 'Einzelwert');
    assert.equal(
      await statusText(page),
      qzcalc('single', '--step', '50', '--threshold', '10', '--decimal-separator', ',').toString().trimEnd(),
    );
    await page.close();
  });

  it('counts all of 10 ArrowUp on the maximum during the largest computation', async () => {
    const { page } = await openPage(browser, desktop);
    await setDice(page, [9, 9, 9, 9, 9, 9]);
    await setField(page, 'Würfelergebnis', 200);
    // The largest single value queued a hundred times (a few milliseconds each here, as long
    // as one on a slow phone), so that the keys land while it runs.
    await page.evaluate(() => {
      for (let i = 0; i < 100; ++i) {
        document.getElementById('btncalc').click();
      }
    });
    await (await control(page, 'Maximalwert', 'spinbutton')).focus();
    for (let i = 0; i < 10; ++i) {
      await page.keyboard.press('ArrowUp');
    }
    const busy = await page.$eval('#btncalc', (button) => button.getAttribute('aria-disabled'));
    assert.equal(busy, 'true', 'the keys came after the computations');
    assert.equal((await fieldValues(page)).udmax, 30);
    await settle(page);
    assert.equal((await fieldValues(page)).udmax, 30);
    await press(page, 'Verteilung');
    assert.equal(await page.$$eval('#valueRows tr', (rows) => rows.length), 31);
    assert.equal(await page.$eval('#lbldiamax', (label) => label.textContent), '30');
    await page.close();
  });

  it('keeps a number typed during a computation, and the clicks after it use it', async () => {
    const { page } = await openPage(browser, desktop);
    await setDice(page, [9, 9, 9, 9, 9, 9]);
    await page.evaluate(() => {
      for (let i = 0; i < 3; ++i) {
        document.getElementById('btncalc').click();
      }
    });
    const field = await control(page, 'Würfelergebnis', 'spinbutton');
    await field.focus();
    await field.evaluate((input) => input.select());
    await page.keyboard.type('150');
    // An answer arriving while the field is typed in leaves the text alone.
    await settle(page);
    assert.equal(await field.evaluate((input) => input.value), '150');
    await page.keyboard.press('Enter');
    await press(page, 'Einzelwert');
    assert.equal(
      await statusText(page),
      qzcalc('single', '--dice', '9,9,9,9,9,9', '--threshold', '150', '--decimal-separator', ',')
        .toString()
        .trimEnd(),
    );
    await page.close();
  });
});

// The first screen of a phone: what a player looks up all evening, without a scroll.
describe('the first screen of a phone', () => {
  // Each row: the viewport, and the controls whose whole box must lie within it, on top.
  const screens = [
    { name: 'upright, 360 x 640', viewport: { ...phone, height: 640 }, needed: ['udTS', 'udS', 'btncalc', 'btndraw', 'lblP'] },
    { name: 'on its side, 640 x 360', viewport: { ...phone, width: 640, height: 360 }, needed: ['btncalc', 'lblP'] },
  ];
  for (const screen of screens) {
    it(`shows the inputs, the commands and the answer ${screen.name}`, async () => {
      const { page } = await openPage(browser, screen.viewport);
      await setField(page, 'Trefferstufe', 10);
      await press(page, 'Einzelwert');
      await page.evaluate(() => {
        document.activeElement.blur();
        window.scrollTo(0, 0);
      });
      const boxes = await page.evaluate((ids) => ids.map((id) => {
        const element = document.getElementById(id);
        const box = element.getBoundingClientRect();
        const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return {
          id,
          inside: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth,
          onTop: top !== null && (top === element || element.contains(top)),
        };
      }), screen.needed);
      assert.deepEqual(boxes.filter((box) => !box.inside || !box.onTop), []);
      assert.equal(await statusText(page), 'P(X>10)=0,4');
      // The menu's commands wait behind one button, which shows them.
      const menu = ['#exportName', '#Diagrammexportieren1', '#Info1', '#share'];
      const visible = () => Promise.all(menu.map(async (selector) => (await page.$(selector)).isVisible()));
      assert.deepEqual(await visible(), [false, false, false, false]);
      await press(page, 'Menü');
      assert.deepEqual(await visible(), [true, true, true, true]);
      await page.close();
    });
  }

  it('keeps the window\'s layout on a desktop: the menu on top, no menu button', async () => {
    const { page } = await openPage(browser, desktop);
    const layout = await page.evaluate(() => ({
      menuButton: getComputedStyle(document.getElementById('menuButton')).display,
      menuBottom: document.getElementById('menu').getBoundingClientRect().bottom,
      stepTop: document.getElementById('udTS').getBoundingClientRect().top,
      resultPosition: getComputedStyle(document.querySelector('.result')).position,
    }));
    assert.equal(layout.menuButton, 'none');
    assert.ok(layout.menuBottom <= layout.stepTop, JSON.stringify(layout));
    assert.equal(layout.resultPosition, 'static');
    await page.close();
  });

  for (const viewport of [{ ...phone, height: 640 }, { ...phone, width: 640, height: 360 }, desktop]) {
    it(`does not shift its layout while it loads at ${viewport.width} x ${viewport.height}`, async () => {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.evaluateOnNewDocument(() => {
        window.qzShifts = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            window.qzShifts.push({
              value: entry.value,
              moved: entry.sources.map((source) => source.node?.id || source.node?.nodeName || '?'),
            });
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(pageUrl, { waitUntil: 'load', timeout: 20000 });
      await page.waitForSelector('html[data-warm]', { timeout: 20000 });
      await settle(page);
      await new Promise((resolve) => setTimeout(resolve, 200));
      // Nothing that a reader sees move: the whole shift a hundredth of the "good" 0.1 at most
      // (a loaded machine once gave one of 0.0006 that no later run showed).
      const shifts = await page.evaluate(() => window.qzShifts);
      const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
      assert.ok(total < 0.001, JSON.stringify(shifts));
      await page.close();
    });
  }
});

// The pointer marks against the ground the strips let through, measured on the screen's
// pixels, in every colour scheme: at least 3:1.
describe('the pointer marks', () => {
  const luminance = ([r, g, b]) => {
    const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const schemes = [
    { name: 'light', features: [{ name: 'prefers-color-scheme', value: 'light' }] },
    { name: 'dark', features: [{ name: 'prefers-color-scheme', value: 'dark' }] },
    { name: 'forced colours, dark', features: [{ name: 'prefers-color-scheme', value: 'dark' }, { name: 'forced-colors', value: 'active' }] },
    { name: 'forced colours, light', features: [{ name: 'prefers-color-scheme', value: 'light' }, { name: 'forced-colors', value: 'active' }] },
  ];
  for (const scheme of schemes) {
    it(`stand out at least 3:1 in ${scheme.name}`, async () => {
      const { page } = await openPage(browser, desktop);
      // Through DevTools itself: puppeteer's own check knows no forced-colors.
      const session = await page.createCDPSession();
      await session.send('Emulation.setEmulatedMedia', { media: '', features: scheme.features });
      await setField(page, 'Trefferstufe', 10);
      await press(page, 'Verteilung');
      const point = await chartPoint(page, 100, 100);
      await page.mouse.move(point.x, point.y);
      await settle(page);
      await new Promise((resolve) => setTimeout(resolve, 100));
      const box = await page.$eval('#imgP', (canvas) => {
        const bounds = canvas.getBoundingClientRect();
        return { x: bounds.left, y: bounds.top };
      });
      // The left strip (5 columns from the canvas's edge) and the bottom one (rows 205 to 210),
      // as the screen shows them.
      const shot = await page.screenshot({ encoding: 'base64', clip: { x: box.x, y: box.y, width: 311, height: 211 } });
      const pixels = await page.evaluate(async (png) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = 311;
        canvas.height = 211;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return Array.from(context.getImageData(0, 0, 311, 211).data);
      }, shot);
      const at = (x, y) => pixels.slice((y * 311 + x) * 4, (y * 311 + x) * 4 + 3);
      const differs = (a, b) => a.some((c, i) => Math.abs(c - b[i]) > 8);
      // The left strip's column 2 at the mark's row 100, against its ground lower down; the
      // bottom strip's row 207 at the mark's column 105 (the chart's 100), against its ground.
      const checks = [
        { mark: at(2, 100), ground: at(2, 160) },
        { mark: at(105, 207), ground: at(200, 207) },
      ];
      for (const { mark, ground } of checks) {
        assert.ok(differs(mark, ground), `no mark to see: ${mark} on ${ground}`);
        const ratio = contrast(mark, ground);
        assert.ok(ratio >= 3, `contrast ${ratio.toFixed(2)}:1 of ${mark} on ${ground}`);
      }
      await session.detach();
      await page.close();
    });
  }
});

// The chart from the keyboard: a slider over the table's entries.
describe('the chart by keyboard', () => {
  it('moves the readout entry by entry, Home and End to the ends, and says the entry', async () => {
    const { page } = await openPage(browser, desktop);
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Verteilung');
    const values = await page.$$eval('#valueRows td', (cells) => cells.map((cell) => cell.textContent));
    assert.equal(values.length, 21);
    const slider = await control(page, 'Wahrscheinlichkeitsverteilung', 'slider');
    await slider.focus();
    const state = async () => {
      await settle(page);
      return {
        status: await page.$eval('[role="status"]', (status) => status.textContent),
        now: await slider.evaluate((canvas) => canvas.getAttribute('aria-valuenow')),
        text: await slider.evaluate((canvas) => canvas.getAttribute('aria-valuetext')),
        max: await slider.evaluate((canvas) => canvas.getAttribute('aria-valuemax')),
      };
    };
    const expect = (k) => ({ status: `P(X>${k})=${values[k]}`, now: String(k), text: `P(X>${k})=${values[k]}`, max: '20' });
    // Each row: the keys, then the entry shown.
    const steps = [
      { keys: ['Home'], entry: 0 },
      { keys: ['ArrowRight'], entry: 1 },
      { keys: ['ArrowRight', 'ArrowRight', 'ArrowUp'], entry: 4 },
      { keys: ['ArrowLeft', 'ArrowDown'], entry: 2 },
      { keys: ['PageUp'], entry: 12 },
      { keys: ['End'], entry: 20 },
      { keys: ['ArrowRight'], entry: 20 },
      { keys: ['PageDown', 'PageDown', 'PageDown'], entry: 0 },
      { keys: ['ArrowLeft'], entry: 0 },
      { keys: Array(15).fill('ArrowRight'), entry: 15 },
    ];
    for (const step of steps) {
      for (const key of step.keys) {
        await page.keyboard.press(key);
      }
      assert.deepEqual(await state(), expect(step.entry), step.keys.join(' '));
    }
    await page.close();
  });
});
