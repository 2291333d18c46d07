// The pictures of the site's install sheet (the manifest's "screenshots"): the phone upright
// after "Einzelwert", and a wide window after "Verteilung" with the readout. Run after a
// change of the page's looks and commit the results:
// QZ_SITE=folder node tests/web/manifest-screenshots.mjs data/web-screenshots
import path from 'node:path';
import { chartPoint, launch, openPage, phone, press, serve, setField, sitePath, usePageUrl } from './browser.mjs';

const [out] = process.argv.slice(2);
const host = await serve(sitePath);
usePageUrl(host.url);
const browser = await launch();
const shots = [
  { file: 'narrow.png', viewport: { ...phone, height: 640, deviceScaleFactor: 1 }, distribution: false },
  { file: 'wide.png', viewport: { width: 1024, height: 640, deviceScaleFactor: 1 }, distribution: true },
];
try {
  for (const shot of shots) {
    const { page } = await openPage(browser, shot.viewport);
    await setField(page, 'Trefferstufe', 10);
    await press(page, 'Einzelwert');
    if (shot.distribution) {
      await press(page, 'Verteilung');
      const point = await chartPoint(page, 100, 60);
      await page.mouse.move(point.x, point.y);
    }
    await page.evaluate(() => window.qzCore.idle());
    await page.evaluate(() => {
      document.activeElement?.blur();
      window.scrollTo(0, 0);
    });
    await page.screenshot({ path: path.join(out, shot.file) });
    await page.close();
  }
} finally {
  await browser.close();
  await host.stop();
}
