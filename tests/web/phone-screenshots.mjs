// The site at a phone's size for docs/phone.md: installed in its own window (display-mode
// standalone emulated), in dark mode, and the chart at a device pixel ratio of 1.5.
// QZ_SITE=folder node tests/web/phone-screenshots.mjs OUT-FOLDER
import path from 'node:path';
import { chartPoint, launch, openPage, phone, press, serve, setField, sitePath, usePageUrl } from './browser.mjs';

const [out] = process.argv.slice(2);
const host = await serve(sitePath);
usePageUrl(host.url);
const browser = await launch();
const shots = [
  { file: 'phone-standalone.png', viewport: { ...phone, deviceScaleFactor: 1 }, features: [{ name: 'display-mode', value: 'standalone' }] },
  { file: 'phone-dark.png', viewport: { ...phone, deviceScaleFactor: 1 }, features: [{ name: 'prefers-color-scheme', value: 'dark' }] },
  { file: 'phone-chart-dpr-1.5.png', viewport: { ...phone, width: 412, deviceScaleFactor: 1.5 }, features: [], chartOnly: true },
];
try {
  for (const shot of shots) {
    const { page } = await openPage(browser, shot.viewport);
    // Through DevTools itself: puppeteer's own check knows no display-mode.
    const session = await page.createCDPSession();
    await session.send('Emulation.setEmulatedMedia', { media: '', features: shot.features });
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Einzelwert');
    await press(page, 'Verteilung');
    const point = await chartPoint(page, 100, 60);
    await page.touchscreen.touchStart(point.x, point.y);
    await page.touchscreen.touchEnd();
    await page.evaluate(() => window.qzCore.idle());
    if (shot.chartOnly) {
      await (await page.$('#GroupBox5')).screenshot({ path: path.join(out, shot.file) });
    } else {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: path.join(out, shot.file) });
    }
    await session.detach();
    await page.close();
  }
} finally {
  await browser.close();
  await host.stop();
}
