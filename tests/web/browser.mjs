// Debian's Chromium, headless, driven by puppeteer-core; never a downloaded browser. Every
// launch has a profile of its own and nothing that talks to the network by itself.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const pagePath = process.env.QZ_PAGE;
export const sitePath = process.env.QZ_SITE;
export const qzcalcPath = process.env.QZ_QZCALC;
export const referencePath = process.env.QZ_WINDOW_REFERENCE;
// The form under test: the one-file page from file:// (QZ_PAGE), or the site's folder served
// from 127.0.0.1 (QZ_SITE, when QZ_FORM=site).
export const form = process.env.QZ_FORM === 'site' ? 'site' : 'page';
export let pageUrl = pagePath ? new URL(`file://${path.resolve(pagePath)}`).href : '';
export function usePageUrl(url) {
  pageUrl = url;
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// A static host for a folder on 127.0.0.1, on a port the system picks; stop() ends it and
// every connection it holds. Counts the requests it answered. With redirectIndex, it sends
// every ".../index.html" on to its folder, as many hosts do.
export async function serve(folder, { redirectIndex = false } = {}) {
  const sockets = new Set();
  const served = { requests: 0 };
  const server = http.createServer((request, response) => {
    ++served.requests;
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (redirectIndex && name.endsWith('/index.html')) {
      response.writeHead(301, { Location: name.slice(0, -'index.html'.length) }).end();
      return;
    }
    let file = path.join(folder, path.normalize(name));
    if (!file.startsWith(path.resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    if (name.endsWith('/')) {
      file = path.join(file, 'index.html');
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(bytes);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    served,
    stop: () =>
      new Promise((resolve) => {
        for (const socket of sockets) {
          socket.destroy();
        }
        server.close(() => resolve());
      }),
  };
}

// Every event the page has sent its core answered: the state a slow user would see.
export async function settle(page) {
  await page.evaluate(() => window.qzCore.idle());
}

export const phone = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
export const desktop = { width: 1280, height: 900, deviceScaleFactor: 1 };

// launch(language, { wrapper, env }): through a wrapper that execs the browser (given as
// QZ_CHROMIUM in its environment), with more variables for it.
export async function launch(language = 'de-DE', { wrapper = null, env = {} } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-chromium-'));
  const chromium = process.env.QZ_CHROMIUM || '/usr/bin/chromium';
  const browser = await puppeteer.launch({
    executablePath: wrapper || chromium,
    env: { ...process.env, ...env, QZ_CHROMIUM: chromium },
    headless: true,
    args: [
      '--headless',
      // The sandbox refuses to start as root, and only there is it left out.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${profile}`,
      `--lang=${language}`,
    ],
  });
  browser.on('disconnected', () => {
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    } catch {
      // a profile the browser still writes to as it ends stays in the temporary folder
    }
  });
  return browser;
}

// The page, ready: its WebAssembly started, its controls built and its largest clicks
// warmed up. requests collects every request made after the load.
export async function openPage(browser, viewport, { language = 'de-DE', timeout = 20000 } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  {
    // The browser's language as a page sees it (headless Chromium keeps en-US whatever
    // --lang says).
    await page.evaluateOnNewDocument((value) => {
      Object.defineProperty(navigator, 'language', { get: () => value });
      Object.defineProperty(navigator, 'languages', { get: () => [value] });
    }, language);
  }
  await page.setViewport(viewport);
  const requests = [];
  let loaded = false;
  page.on('request', (request) => {
    if (loaded) {
      requests.push(request.url());
    }
  });
  await page.goto(pageUrl, { waitUntil: 'load', timeout });
  loaded = true;
  await page.waitForSelector('html[data-ready]', { timeout });
  // The largest clicks run once, unseen, after the start; the page's state must not show it.
  await page.waitForSelector('html[data-warm]', { timeout });
  return { page, errors, requests };
}

// A control by its accessible name (and role), as a screen reader finds it.
export async function control(page, name, role) {
  const handle = await page.$(`aria/${name}[role="${role}"]`);
  if (!handle) {
    throw new Error(`no ${role} named "${name}"`);
  }
  return handle;
}

// Types a value into the up-down field of that name and leaves the field, as a user does.
export async function setField(page, name, value) {
  const field = await control(page, name, 'spinbutton');
  await field.focus();
  await field.evaluate((input) => input.select());
  await page.keyboard.type(String(value));
  await page.keyboard.press('Tab');
  await settle(page);
}

export async function press(page, name) {
  await (await control(page, name, 'button')).click();
  await settle(page);
}

export async function statusText(page) {
  await settle(page);
  return page.$eval('[role="status"]', (status) => status.textContent);
}

// The dice fields' names, as window/front_end.h speaks them.
export const dieNames = ['W4', 'W6', 'W8', 'W10', 'W12', 'W20'].map((die) => `Anzahl ${die}`);

export async function setDice(page, dice) {
  for (let i = 0; i < dice.length; ++i) {
    await setField(page, dieNames[i], dice[i]);
  }
}

export function qzcalc(...args) {
  return execFileSync(qzcalcPath, args, { env: { ...process.env, LC_ALL: 'C' } });
}

// The label after the events and, with pixels, the chart's box as RGBA bytes.
export function reference(events, { pixels = false } = {}) {
  const args = [...events];
  let file = null;
  if (pixels) {
    file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qz-reference-')), 'chart.rgba');
    args.unshift('--pixels', file);
  }
  const label = execFileSync(referencePath, args).toString().split('\n')[0];
  const result = { label, pixels: file ? fs.readFileSync(file) : null };
  if (file) {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
  return result;
}

// The canvas's backing pixels as bytes, and its size.
export async function canvasPixels(page) {
  await settle(page);
  const { width, height, base64 } = await page.$eval('canvas', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
  });
  return { width, height, bytes: Buffer.from(base64, 'base64') };
}

// The client point of a chart pixel (the chart's own coordinates, as the readout uses them).
export async function chartPoint(page, x, y) {
  return page.$eval(
    'canvas',
    (canvas, cx, cy) => {
      canvas.scrollIntoView({ block: 'center', behavior: 'instant' });
      const bounds = canvas.getBoundingClientRect();
      // The chart lies 5 pixels right of the left strip's edge; a chart pixel is
      // --chart-pixel CSS pixels. Whole client pixels inside the chart pixel: touch points
      // arrive rounded.
      const unit = Number(getComputedStyle(document.documentElement).getPropertyValue('--chart-pixel'));
      const inside = (start, at) => Math.ceil(start + at * unit - 1e-6);
      return { x: inside(bounds.left, cx + 5), y: inside(bounds.top, cy) };
    },
    x,
    y,
  );
}
