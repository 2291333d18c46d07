// The site's speed in Debian's headless Chromium, served from 127.0.0.1 with its service
// worker installed, three ways: at full speed (x1); with the page's thread slowed four times
// by DevTools (CDP x4: this Chromium slows no worker, so the core runs at full speed there);
// and the whole browser, page and worker alike, held to 25 % of one core by a cgroup's CPU
// quota (cgroup v2 cpu.max or v1 cpu.cfs_quota_us, whichever is writable; tests/web/in-cgroup.sh
// puts the browser into it).
// - the largest single value (nine of each die at threshold 200), "Verteilung" for nine of
//   each up to 100 and for step 50 up to 100: from the click to the frame after the answer
//   (median of 15), the core's own time in its worker, each against the native build's time
//   for the same events (window_reference --time) as a ratio. Each click comes as a player's
//   does, after a pause with the browser idle; the same clicks back to back are printed
//   beside it (under the quota, those also pay for the benchmark's own DevTools traffic);
// - opening the installed app: a new tab on the cached site, to its first paint, the moment
//   its core has started and the answer to a click given as soon as the page takes one,
//   against a trivial page's first paint the same way: as an installed app of its own (a
//   service worker answering from its cache) and as a plain page (median of 15);
// - a first visit: Lighthouse's mobile preset (npm lighthouse, CHROME_PATH=/usr/bin/chromium).
// Every figure is taken once the browser has settled after its start and the first visit
// (under the quota its own start-up work goes on for half a minute). Prints; judges nothing.
// Run by scripts/test-web.sh: QZ_SITE=folder node tests/web/speed.mjs (QZ_SPEED_REPEATS=n for
// fewer rounds by hand).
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

// The CPU time the browser's processes have used so far, in ms: those of its cgroup, or the
// browser and its descendants.
function browserCpu(browser, group) {
  let pids;
  if (group) {
    pids = fs.readFileSync(path.join(group, 'cgroup.procs'), 'utf8').split('\n').filter(Boolean);
  } else {
    pids = [];
    const walk = (pid) => {
      pids.push(pid);
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        for (const child of fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean)) {
          walk(child);
        }
      }
    };
    try {
      walk(String(browser.process().pid));
    } catch {
      // a process ending meanwhile
    }
  }
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended
    }
  }
  return (ticks * 1000) / 100;
}

// Waits until the browser has settled: a second in which all its processes used at most
// 30 ms of CPU (at most 90 s). Under the quota its own start-up work (pages of its own
// interface among it) goes on for half a minute after the launch; a figure taken meanwhile
// would be that work's. Returns the seconds waited.
async function settleBrowser(browser, group) {
  const started = performance.now();
  for (let i = 0; i < 90; ++i) {
    const before = browserCpu(browser, group);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    if (browserCpu(browser, group) - before <= 30) {
      break;
    }
  }
  return (performance.now() - started) / 1000;
}

// Click to the frame after the answer: the page's click handler, the worker's work, the
// answer applied, and the next frame drawn. With a pause, the click comes as a player's
// does: the button takes the focus (as a press does) and the browser idles first, for a
// random part of the quota's period more, so the clicks fall anywhere in it.
async function clickToFrame(page, button, pause = 0) {
  return page.$eval(`#${button}`, (element, wait) => new Promise((resolve) => {
    if (wait > 0) {
      element.focus();
    }
    setTimeout(() => {
      const start = performance.now();
      element.click();
      window.qzCore.idle().then(() => {
        const answer = performance.now() - start;
        requestAnimationFrame(() => {
          setTimeout(() => resolve({ total: performance.now() - start, answer, core: window.qzCore.took() }), 0);
        });
      });
    }, wait);
  }), pause > 0 ? pause + Math.random() * 100 : 0);
}

function nativeTime(events) {
  return Number(execFileSync(referencePath, ['--time', String(repeats), ...events]).toString().split('\n')[1]);
}

// A new tab on an address, timed from its navigation: its first paint and, for the site, the
// moment its core has started and the answer to a click given as soon as the page takes
// one (its script has run: DOMContentLoaded), to the frame after that answer. Earlier, a
// click would meet a button without its handler.
async function openTimed(browser, url, rate, site) {
  const page = await browser.newPage();
  await page.setViewport(desktop);
  const session = await page.createCDPSession();
  if (rate > 1) {
    await session.send('Emulation.setCPUThrottlingRate', { rate });
  }
  if (site) {
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('DOMContentLoaded', () => {
        const clicked = performance.now();
        document.getElementById('btncalc').click();
        window.qzCore.idle().then(() => requestAnimationFrame(() => {
          window.qzFirstAnswer = { clicked, answered: performance.now() };
        }));
      });
    });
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
    await page.waitForFunction(() => window.qzFirstAnswer, { timeout: 120000, polling: 100 });
    Object.assign(times, await page.evaluate(() => ({
      ready: performance.getEntriesByName('qz-ready')[0].startTime,
      ...window.qzFirstAnswer,
    })));
  }
  await session.detach();
  await page.close();
  return times;
}

const host = await serve(sitePath);
// The trivial page twice: as an installed app of its own (a service worker that answers
// from its cache, as the site's does), and as a plain page without one.
const trivialFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-trivial-'));
fs.writeFileSync(path.join(trivialFolder, 'index.html'), '<!DOCTYPE html><html lang="de"><title>x</title><p>x</p></html>\n');
const trivialHost = await serve(trivialFolder);
const trivialAppFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-trivial-app-'));
fs.writeFileSync(path.join(trivialAppFolder, 'index.html'),
  '<!DOCTYPE html><html lang="de"><title>x</title><p>x</p><script>navigator.serviceWorker.register("sw.js")</script></html>\n');
fs.writeFileSync(path.join(trivialAppFolder, 'sw.js'), [
  "self.addEventListener('install', (event) => event.waitUntil(caches.open('x').then((cache) => cache.add('./'))));",
  "self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));",
  "self.addEventListener('fetch', (event) => event.respondWith(caches.match(event.request).then((hit) => hit || fetch(event.request))));",
  '',
].join('\n'));
const trivialAppHost = await serve(trivialAppFolder);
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
      // The first visits install the service workers; the figures are of the visits after.
      {
        const { page } = await openPage(browser, desktop, { timeout: 120000 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.goto(trivialAppHost.url, { waitUntil: 'load', timeout: 120000 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.close();
      }
      const { page } = await openPage(browser, desktop, { timeout: 120000 });
      const session = await page.createCDPSession();
      const settled = await settleBrowser(browser, mode.group);
      console.log(`speed ${mode.name}: the browser settled ${settled.toFixed(0)} s after the first visit`);
      for (const [index, each] of cases.entries()) {
        await each.set(page);
        await settle(page);
        await session.send('Emulation.setCPUThrottlingRate', { rate: mode.rate });
        await clickToFrame(page, each.button); // the first, compiling what it needs
        const paused = [];
        const cores = [];
        const backToBack = [];
        for (let i = 0; i < repeats; ++i) {
          const { total, core } = await clickToFrame(page, each.button, 250);
          paused.push(total);
          cores.push(core);
        }
        for (let i = 0; i < repeats; ++i) {
          backToBack.push((await clickToFrame(page, each.button)).total);
        }
        await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        const total = median(paused);
        const native = natives[index];
        console.log(
          `speed ${mode.name}: ${each.name}: click to frame ${total.toFixed(1)} ms` +
            ` (slowest ${Math.max(...paused).toFixed(1)}, core ${median(cores).toFixed(1)} ms;` +
            ` native ${native.toFixed(2)} ms; ratio ${(total / native).toFixed(0)}; goal 50 ms;` +
            ` back to back ${median(backToBack).toFixed(1)} ms, slowest ${Math.max(...backToBack).toFixed(1)})` +
            (mode.note ? `; ${mode.note}` : ''),
        );
      }
      await session.detach();
      await page.close();

      // Opening the installed app, and the trivial pages the same way.
      await settleBrowser(browser, mode.group);
      const app = [];
      const trivialApp = [];
      const trivial = [];
      for (let i = 0; i < repeats; ++i) {
        app.push(await openTimed(browser, host.url, mode.rate, true));
        trivialApp.push(await openTimed(browser, trivialAppHost.url, mode.rate, false));
        trivial.push(await openTimed(browser, trivialHost.url, mode.rate, false));
      }
      const of = (list, key) => median(list.map((each) => each[key]));
      const answered = of(app, 'answered');
      const trivialAppPaint = of(trivialApp, 'firstPaint');
      const trivialPaint = of(trivial, 'firstPaint');
      console.log(
        `speed ${mode.name}: opening the installed app: first paint ${of(app, 'firstPaint').toFixed(0)} ms,` +
          ` core started ${of(app, 'ready').toFixed(0)} ms, a click given at ${of(app, 'clicked').toFixed(0)} ms` +
          ` answered ${answered.toFixed(0)} ms; a trivial installed app's first paint ${trivialAppPaint.toFixed(0)} ms,` +
          ` a trivial page's without a service worker ${trivialPaint.toFixed(0)} ms;` +
          ` first answer / trivial app ${(answered / trivialAppPaint).toFixed(2)} (goal 1.5),` +
          ` / trivial page ${(answered / trivialPaint).toFixed(2)}`,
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
  await trivialAppHost.stop();
  fs.rmSync(trivialFolder, { recursive: true, force: true });
  fs.rmSync(trivialAppFolder, { recursive: true, force: true });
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
