// The page on a phone-sized viewport after step 10, "Einzelwert", "Verteilung" and a finger
// on the chart, for the README: node tests/web/screenshot.mjs OUT.png [desktop]
import { chartPoint, desktop, launch, openPage, phone, press, setField } from './browser.mjs';

const [out, kind] = process.argv.slice(2);
const browser = await launch();
try {
  const viewport = kind === 'desktop' ? desktop : { ...phone, deviceScaleFactor: 1 };
  const { page } = await openPage(browser, viewport);
  await setField(page, 'Trefferstufe', 10);
  await press(page, 'Einzelwert');
  await press(page, 'Verteilung');
  const point = await chartPoint(page, 100, 60);
  if (viewport.hasTouch) {
    await page.touchscreen.touchStart(point.x, point.y);
    await page.touchscreen.touchEnd();
  } else {
    await page.mouse.move(point.x, point.y);
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: out, fullPage: true });
} finally {
  await browser.close();
}
