// Debian's Chromium, headless, driven by puppeteer-core; never a downloaded browser. Every
// launch has a profile of its own and nothing that talks to the network by itself.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const pagePath = process.env.QZ_PAGE;
export const qzcalcPath = process.env.QZ_QZCALC;
export const referencePath = process.env.QZ_WINDOW_REFERENCE;
export const pageUrl = pagePath ? new URL(`file://${path.resolve(pagePath)}`).href : '';

export const phone = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
export const desktop = { width: 1280, height: 900, deviceScaleFactor: 1 };

export async function launch(language = 'de-DE') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.QZ_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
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
export async function openPage(browser, viewport, { language = 'de-DE' } = {}) {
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
  await page.goto(pageUrl, { waitUntil: 'load' });
  loaded = true;
  await page.waitForSelector('html[data-ready]', { timeout: 20000 });
  // The largest clicks run once, unseen, after the start; the page's state must not show it.
  await page.waitForSelector('html[data-warm]', { timeout: 20000 });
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
}

export async function press(page, name) {
  await (await control(page, name, 'button')).click();
}

export async function statusText(page) {
  return page.$eval('[role="status"]', (status) => status.textContent);
}

export const dieNames = ['W4', 'W6', 'W8', 'W10', 'W12', 'W20'];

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
      // The chart lies 5 pixels right of the left strip's edge; the box is 311 x 211.
      // Whole client pixels inside the chart pixel: touch points arrive rounded.
      const unit = bounds.width / 311;
      const inside = (start, at) => Math.ceil(start + at * unit - 1e-6);
      return { x: inside(bounds.left, cx + 5), y: inside(bounds.top, cy) };
    },
    x,
    y,
  );
}
