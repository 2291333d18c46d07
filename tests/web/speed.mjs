// The time of the page's largest clicks in headless Chromium against the native build's
// time for the same event (window_reference --time): nine of each die at threshold 200
// ("Einzelwert"), and step 50 with maximum 100 ("Verteilung"). A click is timed from its
// dispatch to the end of its handler, the canvas painted. Prints; judges nothing.
// Run by scripts/test-web.sh.
import { execFileSync } from 'node:child_process';
import { desktop, launch, openPage, referencePath, setDice, setField } from './browser.mjs';

const repeats = 15;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

const browser = await launch();
try {
  const { page } = await openPage(browser, desktop);
  for (const each of cases) {
    await each.set(page);
    const times = await page.$eval(
      `#${each.button}`,
      (button, count) => {
        button.click(); // the first, compiling what it needs
        const took = [];
        for (let i = 0; i < count; ++i) {
          const start = performance.now();
          button.click();
          took.push(performance.now() - start);
        }
        return took;
      },
      repeats,
    );
    const native = Number(
      execFileSync(referencePath, ['--time', String(repeats), ...each.native]).toString().split('\n')[1],
    );
    const inPage = median(times);
    console.log(
      `speed: ${each.name}: page ${inPage.toFixed(2)} ms (slowest ${Math.max(...times).toFixed(2)} ms),` +
        ` native ${native.toFixed(3)} ms, ratio ${(inPage / native).toFixed(1)};` +
        ` ${Math.max(...times) <= 16 ? 'every click within' : 'over'} one frame (16 ms)`,
    );
  }
  await page.close();
} finally {
  await browser.close();
}
