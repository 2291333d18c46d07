// The site's speed in Debian's headless Chromium, served from 127.0.0.1 with its service
// worker installed, at CPU throttling x1, x4 and x6 (Emulation.setCPUThrottlingRate):
// - the largest single value (nine of each die at threshold 200) and "Verteilung" for step
//   50 up to 100: from the click to the frame that shows the text or chart (median of 15),
//   and the core's own time in its worker; each as a ratio to the native build's time for the
//   same events (window_reference --time);
// - a repeat visit: the longest task on the page's thread from navigation to the first
//   answered click (the browser reports tasks of 50 ms and more);
// - a first visit: Lighthouse's mobile preset (npm lighthouse, CHROME_PATH=/usr/bin/chromium).
// Prints; judges nothing. Run by scripts/test-web.sh: QZ_SITE=folder node tests/web/speed.mjs
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { desktop, launch, openPage, referencePath, serve, settle, setDice, setField, sitePath, usePageUrl } from './browser.mjs';

const repeats = 15;
const rates = [1, 4, 6];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const here = path.dirname(fileURLToPath(import.meta.url));

const cases = [
  {
    name: 'Einzelwert, nine of each die at 200',
    button: 'btncalc',
    async set(page) {
      await setDice(page, [9, 9, 9, 9, 9, 9]);
      await setField(page, 'Würfelergebnis', 200);
    },
    native: ['set:udw4=9', 'set:udw6=9', 'set:udw8=9', 'set:udw10=9', 'set:udw12=9', 'set:udw20=9',
      'set:udS=200', 'click:btncalc'],
  },
  {
    name: 'Verteilung, step 50 to 100',
    button: 'btndraw',
    async set(page) {
      await setField(page, 'Trefferstufe', 50);
      await setField(page, 'Maximalwert', 100);
    },
    native: ['set:udTS=50', 'set:udmax=100', 'click:btndraw'],
  },
];

// The page's CPU slowed; the core's worker too where the browser lets its target take it.
// This Chromium answers a worker's session "only supported for pages", so there the worker
// runs unthrottled and its time is also given times the rate.
async function throttle(page, session, rate) {
  await session.send('Emulation.setCPUThrottlingRate', { rate });
  const worker = page.workers().find((each) => each.url().endsWith('core.js'));
  if (!worker) {
    return 'no worker';
  }
  try {
    await worker.client.send('Emulation.setCPUThrottlingRate', { rate });
    return 'worker throttled';
  } catch (error) {
    return `worker not throttled (${error.message.replace(/^Protocol error \([^)]*\): /, '')})`;
  }
}

// Click to the frame after the answer: the page's click handler, the worker's work, the
// answer applied (the time the page's handlers took before), and the next frame drawn.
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

const host = await serve(sitePath);
usePageUrl(host.url);
const browser = await launch();
try {
  // The first visit installs the service worker; the figures are of the visits after it.
  {
    const { page } = await openPage(browser, desktop);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();
  }
  const natives = cases.map((each) => nativeTime(each.native));
  for (const rate of rates) {
    const { page } = await openPage(browser, desktop);
    const session = await page.createCDPSession();
    for (const [index, each] of cases.entries()) {
      await each.set(page);
      await settle(page);
      const how = await throttle(page, session, rate);
      await clickToFrame(page, each.button); // the first, compiling what it needs
      const totals = [];
      const answers = [];
      const cores = [];
      for (let i = 0; i < repeats; ++i) {
        const { total, answer, core } = await clickToFrame(page, each.button);
        totals.push(total);
        answers.push(answer);
        cores.push(core);
      }
      await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      const total = median(totals);
      const core = median(cores);
      const native = natives[index];
      const unthrottledWorker = how.startsWith('worker not');
      const estimate = unthrottledWorker ? total + core * (rate - 1) : total;
      console.log(
        `speed x${rate}: ${each.name}: click to frame ${total.toFixed(1)} ms (to the answer shown` +
          ` ${median(answers).toFixed(1)} ms, core ${core.toFixed(1)} ms;` +
          ` native ${native.toFixed(2)} ms; ratio ${(total / native).toFixed(1)})` +
          (unthrottledWorker ? `; with the core x${rate} too: ${estimate.toFixed(1)} ms, ratio ${(estimate / native).toFixed(1)}` : '') +
          `; ${how}; goal ${rate === 6 ? 50 : 33} ms`,
      );
    }
    await session.detach();
    await page.close();
  }

  // A repeat visit: every long task on the page's thread until the first click is answered.
  for (const rate of rates) {
    const page = await browser.newPage();
    await page.setViewport(desktop);
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', { rate });
    await page.evaluateOnNewDocument(() => {
      window.qzLongTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          window.qzLongTasks.push(entry.duration);
        }
      }).observe({ type: 'longtask', buffered: true });
    });
    const start = Date.now();
    await page.goto(host.url, { waitUntil: 'load', timeout: 60000 });
    await page.waitForSelector('html[data-ready]', { timeout: 60000 });
    await page.click('#btncalc');
    await settle(page);
    const firstAnswer = Date.now() - start;
    const tasks = await page.evaluate(() => window.qzLongTasks);
    console.log(
      `speed x${rate}: repeat visit: ${tasks.length} tasks of 50 ms or more on the page's thread` +
        (tasks.length ? ` (longest ${Math.max(...tasks).toFixed(0)} ms)` : '') +
        ` until the first answered click, ${firstAnswer} ms after navigation`,
    );
    await session.detach();
    await page.close();
  }
} finally {
  await browser.close();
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
