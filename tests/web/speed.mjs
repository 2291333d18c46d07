// The site's speed in Debian's headless Chromium, served from 127.0.0.1 with its service
// worker installed, three ways: at full speed (x1); with the page's thread slowed four times
// by DevTools (CDP x4: this Chromium slows no worker, so the core runs at full speed there);
// and the whole browser, page and worker alike, held to 25 % of one core by a cgroup's CPU
// quota (cgroup v2 cpu.max or v1 cpu.cfs_quota_us, whichever is writable; tests/web/in-cgroup.sh
// puts the browser into it).
// - the largest single value (nine of each die at threshold 200), "Verteilung" for nine of
//   each up to 100 and for step 50 up to 100: from the click to the frame after the answer
//   (median of 15), the core's own time in its worker, each against the native build's time
//   for the same events (window_reference --time) as a ratio;
// - opening the installed app: a new tab on the cached site, to the moment it can answer a
//   click and to its first answered click, against a trivial page's first paint the same way
//   (median of 15);
// - a first visit: Lighthouse's mobile preset (npm lighthouse, CHROME_PATH=/usr/bin/chromium).
// Prints; judges nothing. Run by scripts/test-web.sh: QZ_SITE=folder node tests/web/speed.mjs
// (QZ_SPEED_REPEATS=n for fewer rounds by hand).
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import { promisify } from 'node:util';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { desktop, launch, openPage, referencePath, serve, settle, sitePath, usePageUrl } from './browser.mjs';

const repeats = Number(process.env.QZ_SPEED_REPEATS) || 15;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const here = path.dirname(fileURLToPath(import.meta.url));

// Fields set through their ids, as typed and left: finding them by their accessible names
// would turn on the browser's accessibility tree, whose upkeep then costs every click a
// phone without a screen reader does not pay.
async function setFields(page, values) {
  for (const [id, value] of Object.entries(values)) {
    await page.focus(`#${id}`);
    await page.$eval(`#${id}`, (input) => input.select());
    await page.keyboard.type(String(value));
    await page.keyboard.press('Tab');
  }
  await settle(page);
}
const nineOfEach = { udw4: 9, udw6: 9, udw8: 9, udw10: 9, udw12: 9, udw20: 9 };

const cases = [
  {
    name: 'Einzelwert, nine of each die at 200',
    button: 'btncalc',
    set: (page) => setFields(page, { ...nineOfEach, udS: 200 }),
    native: ['set:udw4=9', 'set:udw6=9', 'set:udw8=9', 'set:udw10=9', 'set:udw12=9', 'set:udw20=9',
      'set:udS=200', 'click:btncalc'],
  },
  {
    name: 'Verteilung, nine of each die to 100',
    button: 'btndraw',
    set: (page) => setFields(page, { ...nineOfEach, udmax: 100 }),
    native: ['set:udw4=9', 'set:udw6=9', 'set:udw8=9', 'set:udw10=9', 'set:udw12=9', 'set:udw20=9',
      'set:udmax=100', 'click:btndraw'],
  },
  {
    name: 'Verteilung, step 50 to 100',
    button: 'btndraw',
    set: (page) => setFields(page, { udTS: 50, udmax: 100 }),
    native: ['set:udTS=50', 'set:udmax=100', 'click:btndraw'],
  },
];

// A cgroup of its own with a CPU quota of a quarter of one core, or the reason there is none.
function makeQuotaGroup() {
  const name = `qz-speed-${process.pid}`;
  const tries = [];
  // v1: the cpu controller's own hierarchy.
  const v1 = '/sys/fs/cgroup/cpu';
  if (fs.existsSync(path.join(v1, 'cpu.cfs_quota_us'))) {
    try {
      const dir = path.join(v1, name);
      fs.mkdirSync(dir);
      fs.writeFileSync(path.join(dir, 'cpu.cfs_period_us'), '100000');
      fs.writeFileSync(path.join(dir, 'cpu.cfs_quota_us'), '25000');
      return { dir, how: 'cgroup v1 cpu.cfs_quota_us 25000 of cpu.cfs_period_us 100000' };
    } catch (error) {
      tries.push(`v1 ${v1}: ${error.code || error.message}`);
    }
  }
  // v2: the unified hierarchy, where the cpu controller must be given to the children.
  for (const root of ['/sys/fs/cgroup', '/sys/fs/cgroup/unified']) {
    if (!fs.existsSync(path.join(root, 'cgroup.controllers'))) {
      continue;
    }
    try {
      if (!fs.readFileSync(path.join(root, 'cgroup.controllers'), 'utf8').split(/\s+/).includes('cpu')) {
        throw new Error('no cpu controller');
      }
      if (!fs.readFileSync(path.join(root, 'cgroup.subtree_control'), 'utf8').split(/\s+/).includes('cpu')) {
        fs.writeFileSync(path.join(root, 'cgroup.subtree_control'), '+cpu');
      }
      const dir = path.join(root, name);
      fs.mkdirSync(dir);
      fs.writeFileSync(path.join(dir, 'cpu.max'), '25000 100000');
      return { dir, how: 'cgroup v2 cpu.max 25000 100000' };
    } catch (error) {
      tries.push(`v2 ${root}: ${error.code || error.message}`);
    }
  }
  return {
    dir: null,
    how:
      `no writable cgroup (${tries.join('; ') || 'none mounted'}); as a user, a delegated one does:` +
      ' systemd-run --user --scope -p CPUQuota=25% node tests/web/speed.mjs',
  };
}

async function removeQuotaGroup(dir) {
  for (let i = 0; i < 50; ++i) {
    try {
      fs.rmdirSync(dir);
      return;
    } catch {
      // the browser's last processes are still ending
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

// Click to the frame after the answer: the page's click handler, the worker's work, the
// answer applied, and the next frame drawn.
async function clickToFrame(page, button) {
  return page.$eval(`#${button}`, (element) => new Promise((resolve) => {
    const start = performance.now();
    element.click();
    window.qzCore.idle().then(() => {
      const answer = performance.now() - start;
      requestAnimationFrame(() => {
        setTimeout(() => resolve({ total: performance.now() - start, answer, core: window.qzCore.took() }), 0);
      });
    });
  }));
}

function nativeTime(events) {
  return Number(execFileSync(referencePath, ['--time', String(repeats), ...events]).toString().split('\n')[1]);
}

// A new tab on an address, timed from its navigation: its first paint and, for the site, the
// moment it can answer and its first answered click (given at that moment).
async function openTimed(browser, url, rate, site) {
  const page = await browser.newPage();
  await page.setViewport(desktop);
  const session = await page.createCDPSession();
  if (rate > 1) {
    await session.send('Emulation.setCPUThrottlingRate', { rate });
  }
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  const paint = () => page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null);
  let firstPaint = await paint();
  for (let i = 0; i < 50 && firstPaint === null; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    firstPaint = await paint();
  }
  const times = { firstPaint };
  if (site) {
    await page.waitForSelector('html[data-ready]', { timeout: 120000 });
    Object.assign(times, await page.evaluate(() => new Promise((resolve) => {
      // (A build without the mark: the moment this script sees it ready.)
      const ready = performance.getEntriesByName('qz-ready')[0]?.startTime ?? performance.now();
      document.getElementById('btncalc').click();
      window.qzCore.idle().then(() => requestAnimationFrame(() => resolve({ ready, answered: performance.now() })));
    })));
  }
  await session.detach();
  await page.close();
  return times;
}

const host = await serve(sitePath);
const trivialFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-trivial-'));
fs.writeFileSync(path.join(trivialFolder, 'index.html'), '<!DOCTYPE html><html lang="de"><title>x</title><p>x</p></html>\n');
const trivialHost = await serve(trivialFolder);
usePageUrl(host.url);
const natives = cases.map((each) => nativeTime(each.native));
const quota = makeQuotaGroup();
const modes = [
  { name: 'x1', rate: 1 },
  { name: 'CDP x4', rate: 4, note: 'page thread only' },
  { name: '25 % of one core', rate: 1, group: quota.dir, note: 'whole browser' },
];
console.log(`speed: machine load ${os.loadavg().map((each) => each.toFixed(2)).join(' ')} (1, 5, 15 min) on ${os.cpus().length} cores; 25 %: ${quota.how}`);
try {
  for (const mode of modes) {
    if (mode.name.startsWith('25') && !mode.group) {
      console.log(`speed ${mode.name}: not measured: ${quota.how}`);
      continue;
    }
    // A figure that cannot be had (a step beyond its generous time on a loaded machine) is
    // said, and the benchmark goes on: it judges nothing.
    let browser = null;
    try {
      browser = await launch('de-DE', mode.group ? { wrapper: path.join(here, 'in-cgroup.sh'), env: { QZ_CGROUP: mode.group } } : {});
      // The first visit installs the service worker; the figures are of the visits after it.
      {
        const { page } = await openPage(browser, desktop, { timeout: 120000 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.close();
      }
      const { page } = await openPage(browser, desktop, { timeout: 120000 });
      const session = await page.createCDPSession();
      for (const [index, each] of cases.entries()) {
        await each.set(page);
        await settle(page);
        await session.send('Emulation.setCPUThrottlingRate', { rate: mode.rate });
        await clickToFrame(page, each.button); // the first, compiling what it needs
        const totals = [];
        const cores = [];
        for (let i = 0; i < repeats; ++i) {
          const { total, core } = await clickToFrame(page, each.button);
          totals.push(total);
          cores.push(core);
        }
        await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        const total = median(totals);
        const native = natives[index];
        console.log(
          `speed ${mode.name}: ${each.name}: click to frame ${total.toFixed(1)} ms` +
            ` (slowest ${Math.max(...totals).toFixed(1)}, core ${median(cores).toFixed(1)} ms;` +
            ` native ${native.toFixed(2)} ms; ratio ${(total / native).toFixed(0)}; goal 50 ms)` +
            (mode.note ? `; ${mode.note}` : ''),
        );
      }
      await session.detach();
      await page.close();

      // Opening the installed app, and a trivial page the same way.
      const app = [];
      const trivial = [];
      for (let i = 0; i < repeats; ++i) {
        app.push(await openTimed(browser, host.url, mode.rate, true));
        trivial.push(await openTimed(browser, trivialHost.url, mode.rate, false));
      }
      const of = (list, key) => median(list.map((each) => each[key]));
      const trivialPaint = of(trivial, 'firstPaint');
      console.log(
        `speed ${mode.name}: opening the installed app: first paint ${of(app, 'firstPaint').toFixed(0)} ms,` +
          ` ready to answer ${of(app, 'ready').toFixed(0)} ms, first click answered ${of(app, 'answered').toFixed(0)} ms;` +
          ` a trivial page's first paint ${trivialPaint.toFixed(0)} ms;` +
          ` ready / trivial ${(of(app, 'ready') / trivialPaint).toFixed(2)} (goal 1.5)`,
      );
    } catch (error) {
      console.log(`speed ${mode.name}: not measured further: ${error.message.split('\n')[0]}`);
    } finally {
      await browser?.close();
    }
  }
} finally {
  if (quota.dir) {
    await removeQuotaGroup(quota.dir);
  }
  await trivialHost.stop();
  fs.rmSync(trivialFolder, { recursive: true, force: true });
}

// A first visit as Lighthouse's mobile preset sees it (its own browser and empty profile).
try {
  const require = createRequire(import.meta.url);
  const cli = path.join(path.dirname(require.resolve('lighthouse/package.json')), 'cli', 'index.js');
  const flags = process.getuid && process.getuid() === 0 ? '--headless --no-sandbox' : '--headless';
  // Not synchronous: the host in this process must go on answering.
  const { stdout } = await promisify(execFile)(process.execPath, [cli, host.url, '--quiet', '--output=json', '--output-path=stdout',
      '--only-categories=performance,accessibility,best-practices', `--chrome-flags=${flags}`],
    { env: { ...process.env, CHROME_PATH: process.env.QZ_CHROMIUM || '/usr/bin/chromium' }, cwd: here, maxBuffer: 64 << 20, timeout: 180000 });
  const report = JSON.parse(stdout);
  const score = (name) => report.categories[name].score.toFixed(2);
  const audit = (name) => report.audits[name].numericValue;
  console.log(
    `lighthouse mobile, first visit: performance ${score('performance')} (goal 0.95),` +
      ` CLS ${audit('cumulative-layout-shift').toFixed(3)} (goal 0.05),` +
      ` TBT ${audit('total-blocking-time').toFixed(0)} ms (goal 200),` +
      ` FCP ${audit('first-contentful-paint').toFixed(0)} ms, LCP ${audit('largest-contentful-paint').toFixed(0)} ms,` +
      ` accessibility ${score('accessibility')}, best practices ${score('best-practices')} (goals 1.00)`,
  );
  for (const category of ['accessibility', 'best-practices']) {
    for (const ref of report.categories[category].auditRefs) {
      const result = report.audits[ref.id];
      if (ref.weight > 0 && result.score !== null && result.score < 1) {
        console.log(`lighthouse: ${category}: ${ref.id}: ${result.title}`);
      }
    }
  }
} catch (error) {
  console.log(`lighthouse: not run (${error.message.split('\n')[0]})`);
} finally {
  await host.stop();
}
